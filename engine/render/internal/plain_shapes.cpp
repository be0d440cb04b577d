/*
 * Turns SVG text into a list of polygons in one forward pass, and gives up on the whole picture at
 * the first thing it does not handle. ReadPlainShapes pulls tags from Reader one at a time, hands
 * the root's attributes to ReadRoot and each polygon's to ReadPolygon, then measures the stroke
 * with Reach and tests the result with InsideViewBox. The small parsers at the top return nullopt
 * for text they do not accept, and their callers pass that on as a refusal. Tags and attributes
 * are views into the caller's text, while the finished shapes hold their own numbers. RasterOwner
 * links a picture to the turned raster cache through an id.
 */
#include "engine/render/internal/plain_shapes.h"

#include "engine/render/internal/turned_raster_cache.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace Engine::Detail {
namespace {

// A picture with more than this many shapes is left to the raster path: drawing it as paths every
// frame would cost more than the resampling it replaces.
constexpr size_t kMaxShapes = 16;
// Counted per polygon. ReadPolygon compares twice this with the length of the number list, as each
// point takes two numbers.
constexpr size_t kMaxPoints = 256;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The result is a view into the same text, so it lives no longer than that text. Input of white
// space alone gives an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// One finite number, nothing else around it (locale-independent).
std::optional<double> Number(std::string_view s) {
    s = Trim(s);
    // std::from_chars takes a leading minus but no leading plus, so "+5" needs its sign removed
    // first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end test refuses trailing text such as "12abc". The finite test is needed because
    // from_chars also accepts "inf" and "nan". Empty input ends here too, through the error code.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A length in user units or pixels ("12", "12px").
std::optional<double> Length(std::string_view s) {
    s = Trim(s);
    // A bare "px" keeps its letters and then fails in Number. Other units, such as "12em", fail
    // there as well.
    if (s.size() > 2 && s.substr(s.size() - 2) == "px")
        s.remove_suffix(2);
    return Number(s);
}

// Numbers separated by commas and/or white space.
std::optional<std::vector<double>> NumberList(std::string_view s) {
    // Empty input gives an empty list rather than nullopt, so callers check the count themselves.
    std::vector<double> out;
    size_t i = 0;
    while (true) {
        while (i < s.size() && (IsSpace(s[i]) || s[i] == ','))
            ++i;
        if (i == s.size())
            break;
        size_t j = i;
        while (j < s.size() && !IsSpace(s[j]) && s[j] != ',')
            ++j;
        // A token runs to the next separator and must be one whole number. "10-5" parses only up
        // to the minus sign, so the list is refused instead of being split in two.
        auto v = Number(s.substr(i, j - i));
        if (!v)
            return std::nullopt;
        out.push_back(*v);
        i = j;
    }
    return out;
}

// Gives -1 for a character that is no hexadecimal digit, which Paint tests for.
int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "none" (false, colour untouched) or #RGB / #RRGGBB; nullopt for anything else.
std::optional<bool> Paint(std::string_view s, ColorRGBA& color) {
    s = Trim(s);
    if (s == "none")
        return false;
    // Only these two lengths go on, so at most six digits are written to v below. A name such as
    // "blue" has a fitting length but fails the '#' test.
    if (s.size() != 4 && s.size() != 7)
        return std::nullopt;
    if (s.front() != '#')
        return std::nullopt;
    int v[6];
    for (size_t i = 1; i < s.size(); ++i)
        if ((v[i - 1] = Hex(s[i])) < 0)
            return std::nullopt;
    auto channel = [&](int k) {
        // A short digit is doubled: 8 in "#F80" gives 8 * 17 = 136, the same as "88". In "#336699"
        // channel 1 reads v[2] and v[3], 6 * 16 + 6 = 102, which becomes 0.4.
        const int byte = s.size() == 4 ? v[k] * 17 : v[2 * k] * 16 + v[2 * k + 1];
        return static_cast<float>(byte) / 255.0f;
    };
    // Written only after every digit was accepted. The alpha of 1 is a placeholder that
    // ReadPolygon replaces at its end.
    color = ColorRGBA{channel(0), channel(1), channel(2), 1};
    return true;
}

// Values outside the range are clamped, so "1.5" counts as 1. A percentage such as "50%" is
// refused by Number.
std::optional<float> Unit(std::string_view s) {
    auto v = Number(s);
    if (!v)
        return std::nullopt;
    return static_cast<float>(std::clamp(*v, 0.0, 1.0));
}

struct Attribute {
    std::string_view name, value;
};

// A small reader of the XML such a picture is written in: elements, attributes in quotes, white
// space between them, comments and a leading declaration. Entities, text, CDATA and doctypes end it.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Bad is the default kind, so a plain "return {}" in Next reports malformed or unsupported
    // input.
    enum class Kind { Open, SelfClosed, Close, End, Bad };
    struct Tag {
        Kind kind = Kind::Bad;
        std::string_view name;
        std::vector<Attribute> attributes;
    };

    // Skips white space, comments and the declaration until a tag starts, then reads its name and
    // attributes. After Bad the position may be in the middle of a tag, so the caller has to stop
    // reading.
    Tag Next() {
        while (true) {
            while (i_ < s_.size() && IsSpace(s_[i_]))
                ++i_;
            if (i_ == s_.size())
                return {Kind::End, {}, {}};
            if (s_[i_] != '<')
                return {};
            if (s_.compare(i_, 4, "<!--") == 0) {
                const size_t end = s_.find("-->", i_ + 4);
                if (end == std::string_view::npos)
                    return {};
                i_ = end + 3;
                continue;
            }
            // Once a declaration or a tag has been read, another "<?xml" is no longer skipped. It
            // falls through to the name scan, where '?' gives an empty name and so Bad.
            if (s_.compare(i_, 5, "<?xml") == 0 && !declarationSeen_) {
                const size_t end = s_.find("?>", i_);
                if (end == std::string_view::npos || s_.substr(i_, end - i_).find('&') != std::string_view::npos)
                    return {};
                i_ = end + 2;
                declarationSeen_ = true;
                continue;
            }
            break;
        }
        declarationSeen_ = true;
        ++i_;
        Tag tag;
        const bool closing = i_ < s_.size() && s_[i_] == '/';
        if (closing)
            ++i_;
        const size_t nameStart = i_;
        // Neither '!' nor '?' is a name character, so doctypes and CDATA sections end with an
        // empty name. The cast matters because std::isalnum is undefined for negative char values.
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == ':' || s_[i_] == '-'))
            ++i_;
        tag.name = s_.substr(nameStart, i_ - nameStart);
        if (tag.name.empty())
            return {};
        while (true) {
            while (i_ < s_.size() && IsSpace(s_[i_]))
                ++i_;
            if (i_ == s_.size())
                return {};
            if (s_[i_] == '>') {
                ++i_;
                tag.kind = closing ? Kind::Close : Kind::Open;
                return tag;
            }
            if (s_[i_] == '/' && !closing) {
                if (i_ + 1 >= s_.size() || s_[i_ + 1] != '>')
                    return {};
                i_ += 2;
                tag.kind = Kind::SelfClosed;
                return tag;
            }
            // A closing tag may hold nothing but white space after its name.
            if (closing)
                return {};
            const size_t an = i_;
            while (i_ < s_.size() && !IsSpace(s_[i_]) && s_[i_] != '=' && s_[i_] != '>' && s_[i_] != '/')
                ++i_;
            std::string_view name = s_.substr(an, i_ - an);
            while (i_ < s_.size() && IsSpace(s_[i_]))
                ++i_;
            if (name.empty() || i_ >= s_.size() || s_[i_] != '=')
                return {};
            ++i_;
            while (i_ < s_.size() && IsSpace(s_[i_]))
                ++i_;
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\''))
                return {};
            const char quote = s_[i_++];
            // Searches for the same quote that opened the value, so the other kind may stand
            // inside it.
            const size_t end = s_.find(quote, i_);
            if (end == std::string_view::npos)
                return {};
            std::string_view value = s_.substr(i_, end - i_);
            // Values are handed out as views into the text, which leaves no place for decoded
            // entities. A raw '<' is not allowed in an XML attribute value.
            if (value.find('&') != std::string_view::npos || value.find('<') != std::string_view::npos)
                return {};
            for (const Attribute& a : tag.attributes)
                if (a.name == name)
                    return {}; // a repeated attribute is malformed XML
            tag.attributes.push_back({name, value});
            i_ = end + 1;
        }
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    bool declarationSeen_ = false;
};

// Refuses attributes it does not know, since something like preserveAspectRatio or an inherited
// fill would change the drawing. On false, out may be partly filled and is to be discarded.
bool ReadRoot(const std::vector<Attribute>& attributes, PlainShapes& out) {
    std::optional<double> width, height;
    std::optional<std::vector<double>> viewBox;
    for (const Attribute& a : attributes) {
        if (a.name == "xmlns") {
            if (a.value != "http://www.w3.org/2000/svg")
                return false;
        } else if (a.name == "version" || a.name == "id") {
        } else if (a.name == "width") {
            if (!(width = Length(a.value)))
                return false;
        } else if (a.name == "height") {
            if (!(height = Length(a.value)))
                return false;
        } else if (a.name == "viewBox") {
            viewBox = NumberList(a.value);
            // Requires a positive width and height, because the box is mapped onto the picture's
            // own size.
            if (!viewBox || viewBox->size() != 4 || !((*viewBox)[2] > 0) || !((*viewBox)[3] > 0))
                return false;
        } else {
            return false;
        }
    }
    if (!viewBox)
        return false; // without a view box, units would be pixels of the own size: left to the raster path
    const std::vector<double>& vb = *viewBox;
    out.viewBox = Rect{static_cast<float>(vb[0]), static_cast<float>(vb[1]), static_cast<float>(vb[2]),
                       static_cast<float>(vb[3])};
    // Own size as the raster path reads it: width and height, else the view box's.
    if (width && height && *width > 0 && *height > 0) {
        // Own size and view box may differ: width 64 and height 32 with the box "0 0 128 64" draws
        // two document units per pixel.
        out.width = *width;
        out.height = *height;
    } else if (!width && !height) {
        out.width = vb[2];
        out.height = vb[3];
    } else {
        // Also reached when both sides are given but one of them is not positive.
        return false; // one side only: its aspect rule is left to the picture library
    }
    return true;
}

// Reads attributes in whatever order they come, so the rules that join several of them wait until
// after the loop. On false the shape may be half filled, and the caller drops it.
bool ReadPolygon(const std::vector<Attribute>& attributes, PlainShape& shape) {
    float fillOpacity = 1, strokeOpacity = 1, opacity = 1;
    bool havePoints = false;
    for (const Attribute& a : attributes) {
        const std::string_view n = a.name, v = Trim(a.value);
        if (n == "points") {
            auto list = NumberList(v);
            // Needs x and y in pairs and at least three points, hence six numbers.
            if (!list || list->size() % 2 != 0 || list->size() < 6 || list->size() > 2 * kMaxPoints)
                return false;
            for (size_t i = 0; i < list->size(); i += 2)
                shape.points.push_back({static_cast<float>((*list)[i]), static_cast<float>((*list)[i + 1])});
            havePoints = true;
        } else if (n == "id") {
        } else if (n == "fill") {
            auto p = Paint(v, shape.fill);
            if (!p)
                return false;
            // With "none" the flag is cleared and the colour keeps its default. Without the
            // attribute, a shape is filled black and not stroked.
            shape.filled = *p;
        } else if (n == "stroke") {
            auto p = Paint(v, shape.stroke);
            if (!p)
                return false;
            shape.stroked = *p;
        } else if (n == "fill-opacity") {
            auto u = Unit(v);
            if (!u)
                return false;
            fillOpacity = *u;
        } else if (n == "stroke-opacity") {
            auto u = Unit(v);
            if (!u)
                return false;
            strokeOpacity = *u;
        } else if (n == "opacity") {
            auto u = Unit(v);
            if (!u)
                return false;
            opacity = *u;
        } else if (n == "fill-rule") {
            if (v != "nonzero" && v != "evenodd")
                return false;
            shape.evenOdd = v == "evenodd";
        } else if (n == "stroke-width") {
            auto w = Length(v);
            // A negative width is refused, while zero is accepted and turns the stroke off after
            // the loop.
            if (!w || *w < 0)
                return false;
            shape.strokeWidth = static_cast<float>(*w);
        } else if (n == "stroke-linejoin") {
            if (v == "miter")
                shape.join = PlainShape::Join::Miter;
            else if (v == "round")
                shape.join = PlainShape::Join::Round;
            else if (v == "bevel")
                shape.join = PlainShape::Join::Bevel;
            else
                return false;
        } else if (n == "stroke-linecap") {
            if (v == "butt")
                shape.cap = PlainShape::Cap::Butt;
            else if (v == "round")
                shape.cap = PlainShape::Cap::Round;
            else if (v == "square")
                shape.cap = PlainShape::Cap::Square;
            else
                return false;
        } else if (n == "stroke-miterlimit") {
            auto m = Number(v);
            // Reach multiplies by this limit, so a value of at least 1 keeps the margin from
            // falling below half the stroke.
            if (!m || *m < 1)
                return false;
            shape.miterLimit = static_cast<float>(*m);
        } else if (n == "stroke-dasharray") {
            if (v == "none") {
                shape.dashes.clear();
                continue;
            }
            auto list = NumberList(v);
            if (!list || list->empty() || list->size() > 32)
                return false;
            double sum = 0;
            for (double d : *list) {
                if (d < 0)
                    return false;
                sum += d;
            }
            if (sum > 0) {
                // Entries alternate between dash and gap. "5 3 2" is stored as 5 3 2 5 3 2, so the
                // second round starts with a gap of 5.
                shape.dashes = *list;
                if (shape.dashes.size() % 2 != 0) // an odd list is repeated to make it even
                    shape.dashes.insert(shape.dashes.end(), list->begin(), list->end());
            } else {
                shape.dashes.clear(); // all zero: a solid line
            }
        } else if (n == "stroke-dashoffset") {
            auto o = Number(v);
            if (!o)
                return false;
            shape.dashOffset = static_cast<float>(*o);
        } else {
            return false;
        }
    }
    if (!havePoints)
        return false;
    // Has to come before the opacity test below: a stroke of zero width paints nothing and should
    // not cause a refusal there.
    if (!(shape.strokeWidth > 0))
        shape.stroked = false;
    // Only the shape's common opacity matters here. fill-opacity and stroke-opacity each touch a
    // single paint and can be applied directly.
    if (opacity < 1 && shape.filled && shape.stroked)
        return false;
    // For example, fill-opacity 0.5 with opacity 0.5 on a shape without a stroke gives alpha 0.25.
    shape.fill.a = fillOpacity * opacity;
    shape.stroke.a = strokeOpacity * opacity;
    return true;
}

// An upper bound that does not look at the real angles. A miter tip lies at most miterLimit times
// half the width from its corner: width 4 with limit 4 gives 2 * 4 = 8.
float Reach(const PlainShape& shape) {
    float margin = 0;
    if (shape.stroked) {
        margin = shape.strokeWidth / 2;
        if (shape.join == PlainShape::Join::Miter)
            margin *= shape.miterLimit;
        // A closed outline has line ends only where it is dashed. The corner of a square cap lies
        // half the width times the square root of 2 from the dash's end.
        if (shape.cap == PlainShape::Cap::Square && !shape.dashes.empty())
            margin *= std::sqrt(2.0f);
    }
    return margin;
}

// True when the shape and its stroke stay inside the view box, which the picture library clips to.
bool InsideViewBox(const PlainShape& shape, Rect vb) {
    const float margin = shape.reach;
    // Checking the corner points is enough, as the edges between them cannot go further out. With
    // a box starting at x = 0 and a reach of 8, a point at x = 5 could paint to -3 and is refused.
    // Without a stroke, points may lie on the border itself.
    for (const Vec2& p : shape.points)
        if (p.x - margin < vb.xMin() || p.x + margin > vb.xMax() || p.y - margin < vb.yMin() ||
            p.y + margin > vb.yMax())
            return false;
    return true;
}

} // namespace

// An id of 0 means none was ever asked for, so the cache holds nothing to drop.
RasterOwner::~RasterOwner() {
    if (id_ != 0)
        TurnedRasterCache::Shared().Forget(id_);
}

// Draws a number on the first call and returns the same one afterwards, so rasters kept under it
// can be found again.
uint64_t RasterOwner::id() const {
    if (id_ == 0)
        id_ = TurnedRasterCache::NewOwner();
    return id_;
}

// Paints with alpha 0 are left out: a shape with an invisible fill and a visible stroke counts as
// one.
int PlainShapes::PaintCount() const {
    int n = 0;
    for (const PlainShape& s : shapes)
        n += (s.filled && s.fill.a > 0 ? 1 : 0) + (s.stroked && s.stroke.a > 0 ? 1 : 0);
    return n;
}

std::optional<PlainShapes> ReadPlainShapes(std::string_view svg) {
    Reader reader(svg);
    Reader::Tag root = reader.Next();
    // A self-closed root is refused as well, since it has no content to read.
    if (root.kind != Reader::Kind::Open || root.name != "svg")
        return std::nullopt;
    PlainShapes out;
    if (!ReadRoot(root.attributes, out))
        return std::nullopt;
    while (true) {
        Reader::Tag tag = reader.Next();
        // A root closed without any polygon is accepted and gives an empty shape list.
        if (tag.kind == Reader::Kind::Close && tag.name == "svg")
            break;
        // End and Bad tags carry an empty name, so text that breaks off or is malformed leaves the
        // loop here. One shape over the limit refuses the whole picture instead of cutting it
        // short.
        if (tag.name != "polygon" || out.shapes.size() >= kMaxShapes)
            return std::nullopt;
        PlainShape shape;
        if (tag.kind == Reader::Kind::Open) {
            // The very next tag has to close the polygon, so a child element or text inside it
            // refuses the picture.
            Reader::Tag close = reader.Next();
            if (close.kind != Reader::Kind::Close || close.name != "polygon")
                return std::nullopt;
        } else if (tag.kind != Reader::Kind::SelfClosed) {
            return std::nullopt;
        }
        if (!ReadPolygon(tag.attributes, shape))
            return std::nullopt;
        // Must be set before InsideViewBox, which reads the margin from the shape.
        shape.reach = Reach(shape);
        if (!InsideViewBox(shape, out.viewBox))
            return std::nullopt;
        out.shapes.push_back(std::move(shape));
    }
    // After the root only white space and comments may follow.
    if (reader.Next().kind != Reader::Kind::End)
        return std::nullopt;
    // RasterOwner declares a copy constructor and so has no move. The returned picture starts with
    // an id of 0, and nothing is lost because none was asked for yet.
    return out;
}

} // namespace Engine::Detail
