/*
 * Turns UTF-8 text into positioned glyphs and caches the results. BuildTextLayout strips colour
 * tags, splits the text into paragraphs, shapes runs per font with HarfBuzz into em units, breaks
 * lines at a pixel size and places the glyphs in the rectangle. Because shaped paragraphs do not
 * depend on size, best fit can try many sizes without shaping again. LayoutText puts a
 * least-recently-used cache in front of this, and Shape keeps another for runs; both live in
 * TextLayoutCache::Shared(). MeasureText goes through the same path with wrapping and truncation
 * off.
 */
#include "engine/render/text_layout.h"

#include "engine/core/log.h"
#include "engine/render/internal/font_face.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <unordered_map>

namespace Engine {
namespace {

// U+FFFD stands in for bytes that are not valid UTF-8.
constexpr char32_t kReplacement = 0xFFFD;
// Widths are sums of floats; a label sized to its preferred width must not wrap by rounding.
constexpr float kFitEpsilon = 0.01f;

// ---- UTF-8 ----------------------------------------------------------------------------------

void AppendUtf8(std::string_view s, std::u32string& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // The unsigned type matters: a plain char may be negative for bytes from 0x80 up, which
        // would break the comparisons.
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // `min` is the smallest code point that needs this many bytes; anything below it is an
        // overlong form. E2 82 AC gives 2, then 2 × 64 + 2 = 130, then 130 × 64 + 44 = 8364, which
        // is U+20AC and above the minimum of 0x800.
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or one that can start no sequence costs one replacement
            // and one byte.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            // The byte that breaks the sequence is not consumed: E2 82 41 gives one replacement
            // for the first two bytes, then "A".
            if ((b & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses sequences cut short, overlong forms, values past U+10FFFF and the surrogate
        // range. One replacement covers all the bytes read.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i += static_cast<size_t>(std::max(k, 1));
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
}

// The only places where a line may break between words. The no-break space and U+200B are not
// among them, though IsNeutral knows both.
bool IsBreakSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Characters that take the font of the run around them instead of starting a fallback run.
bool IsNeutral(char32_t c) {
    // Joiners must stay inside their run, since a font change there would split the sequence the
    // shaper has to see whole.
    return IsBreakSpace(c) || c == 0xA0 || c == 0x200B || c == 0x200C || c == 0x200D || c < 0x20;
}

// ---- Rich text ------------------------------------------------------------------------------

struct Tag {
    size_t begin, end; // byte range in the source
    bool open;
    ColorRGBA color;
    bool matched = false;
};

// Reads "<color=#...>" or "</color>" at `pos`; false when the bytes there are no well-formed tag.
bool ReadTag(std::string_view s, size_t pos, Tag& tag) {
    // Only fills `tag`; whether it counts as a tag is settled later, when ParseRichText pairs
    // openings with closings.
    constexpr std::string_view kOpen = "<color=";
    constexpr std::string_view kClose = "</color>";
    if (s.substr(pos, kClose.size()) == kClose) {
        tag = {pos, pos + kClose.size(), false, {}};
        return true;
    }
    if (s.substr(pos, kOpen.size()) != kOpen) {
        return false;
    }
    const size_t valueBegin = pos + kOpen.size();
    const size_t close = s.find('>', valueBegin);
    if (close == std::string_view::npos) {
        return false;
    }
    // A value that ParseHex refuses makes the whole tag plain text.
    auto color = ColorRGBA::ParseHex(s.substr(valueBegin, close - valueBegin));
    if (!color) {
        return false;
    }
    tag = {pos, close + 1, true, *color};
    return true;
}

// ---- Shaping --------------------------------------------------------------------------------

struct ShapedGlyph {
    // HarfBuzz calls this field codepoint, but after shaping it holds a glyph index of the font.
    uint32_t glyph;
    uint32_t cluster; // code point index within the run
    int32_t advance;  // design units
    int32_t xOffset, yOffset;
};

struct ShapedRun {
    std::shared_ptr<const Font> font; // keeps the key's font address from being reused
    std::vector<ShapedGlyph> glyphs;
};

// The font is compared by address. That is sound because the cached ShapedRun owns the font, so
// the address cannot pass to another font while the entry exists.
struct RunKey {
    const Font* font;
    std::u32string text;
    bool operator==(const RunKey&) const = default;
};

struct RunKeyHash {
    size_t operator()(const RunKey& k) const {
        return std::hash<std::u32string>()(k.text) ^ (std::hash<const void*>()(k.font) * 31u);
    }
};

// The font address stays unique while an entry lives, because the cached layout holds the font in
// its `fonts` list.
struct LayoutKey {
    std::string text;
    const Font* font;
    float fontSize, lineSpacing, width, height;
    TextAnchor alignment;
    HorizontalWrapMode horizontalOverflow;
    VerticalWrapMode verticalOverflow;
    bool richText, bestFit;
    int minSize, maxSize;
    bool rightToLeftLines;
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
    size_t operator()(const LayoutKey& k) const {
        size_t h = std::hash<std::string>()(k.text);
        // Folds a value into the running hash so that the order of the fields matters; a plain XOR
        // would let equal values cancel out.
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(k.font));
        mix(std::hash<float>()(k.fontSize));
        mix(std::hash<float>()(k.width));
        mix(std::hash<float>()(k.height));
        mix(std::hash<float>()(k.lineSpacing));
        // Small fields are packed into one word with the alignment in the low four bits, saving a
        // mixing step for each.
        mix(static_cast<size_t>(k.alignment) | static_cast<size_t>(k.horizontalOverflow) << 4 |
            static_cast<size_t>(k.verticalOverflow) << 5 | static_cast<size_t>(k.richText) << 6 |
            static_cast<size_t>(k.bestFit) << 7 | static_cast<size_t>(k.rightToLeftLines) << 8);
        mix(static_cast<size_t>(k.minSize) * 1000003u + static_cast<size_t>(k.maxSize));
        return h;
    }
};

// A small least-recently-used map.
template <class Key, class Value, class Hash>
class LruCache {
public:
    explicit LruCache(size_t capacity) : capacity_(capacity) {}

    // A hit moves the entry to the front. The pointer is good until the next Insert, Clear or
    // SetCapacity, so callers copy the value out at once.
    const Value* Find(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) {
            return nullptr;
        }
        // Splicing relinks the node without moving it, so the iterator kept in index_ stays valid.
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }
    // An existing entry for the key is replaced. The key is stored twice, in the list and in the
    // index, so that Trim can find the index entry from the list's tail.
    void Insert(Key key, Value value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            order_.erase(it->second);
            index_.erase(it);
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(std::move(key), order_.begin());
        Trim();
    }
    void SetCapacity(size_t capacity) {
        // At least one entry is kept, so a value just inserted survives its own Trim.
        capacity_ = std::max<size_t>(1, capacity);
        Trim();
    }
    void Clear() {
        index_.clear();
        order_.clear();
    }
    size_t size() const { return index_.size(); }

private:
    void Trim() {
        while (index_.size() > capacity_) {
            // The index entry goes first, since its key is read from the list node that the next
            // line destroys.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }
    size_t capacity_;
    std::list<std::pair<Key, Value>> order_;
    std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator, Hash> index_;
};

} // namespace

struct TextLayoutCache::Impl {
    LruCache<LayoutKey, std::shared_ptr<const TextLayout>, LayoutKeyHash> layouts{512};
    LruCache<RunKey, std::shared_ptr<const ShapedRun>, RunKeyHash> runs{2048};
    // One HarfBuzz buffer serves every shaping call in turn; Shape copies the results out before
    // it returns.
    hb_buffer_t* buffer = hb_buffer_create();
    ~Impl() { hb_buffer_destroy(buffer); }
};

TextLayoutCache::TextLayoutCache() : impl_(std::make_unique<Impl>()) {}
// Defined here because Impl is complete only in this file.
TextLayoutCache::~TextLayoutCache() = default;

TextLayoutCache& TextLayoutCache::Shared() {
    static TextLayoutCache cache;
    return cache;
}

// Layouts already handed out are shared pointers and stay valid.
void TextLayoutCache::Clear() {
    impl_->layouts.Clear();
    impl_->runs.Clear();
}

void TextLayoutCache::SetCapacity(size_t layouts) {
    impl_->layouts.SetCapacity(layouts);
    // Keeps the starting ratio of 512 layouts to 2048 runs. A capacity of 0 counts as 1, giving 4
    // runs.
    impl_->runs.SetCapacity(std::max<size_t>(1, layouts) * 4);
}

size_t TextLayoutCache::layoutCount() const {
    return impl_->layouts.size();
}

namespace {

// Shapes one run in one font, or returns the cached result. The text must belong to a single
// paragraph and font, as PrepareParagraph's flush ensures; clusters count from the start of the
// run, not of the paragraph.
std::shared_ptr<const ShapedRun> Shape(const std::shared_ptr<const Font>& font, std::u32string_view text) {
    TextLayoutCache& cache = TextLayoutCache::Shared();
    RunKey key{font.get(), std::u32string(text)};
    if (const auto* found = cache.impl().runs.Find(key)) {
        return *found;
    }
    cache.CountShape();
    hb_buffer_t* buf = cache.impl().buffer;
    // The reset also clears the script and direction left by the last run; otherwise the guess
    // below would keep them.
    hb_buffer_reset(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    // Text always runs left to right as given. Right-to-left scripts come already shaped into
    // presentation forms and in visual order, so their contextual shaper must not touch them.
    if (hb_script_get_horizontal_direction(hb_buffer_get_script(buf)) == HB_DIRECTION_RTL) {
        hb_buffer_set_script(buf, HB_SCRIPT_COMMON);
    }
    // Set after the guess, which may have chosen right to left.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(font->Face().hbFont, buf, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    auto run = std::make_shared<ShapedRun>();
    run->font = font;
    run->glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        run->glyphs.push_back(
            {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
    }
    // The cache and the caller share the run, so a later eviction does not disturb a caller still
    // reading it.
    cache.impl().runs.Insert(std::move(key), run);
    return run;
}

// A paragraph (text between line feeds) shaped once; every size scales its em values.
struct Paragraph {
    struct Glyph {
        uint32_t glyph;
        uint32_t cluster; // code point index within the paragraph
        uint16_t font;
        float advance, xOffset, yOffset; // in ems
    };
    std::vector<Glyph> glyphs;
    // In a ligature of "f" and "i", the whole advance sits on "f" while "i" has 0 and is no
    // cluster start, so no line breaks between them.
    std::vector<float> charAdvance; // ems, summed over the glyphs of the cluster the code point starts
    std::vector<bool> space;
    std::vector<bool> clusterStart;
    std::vector<uint16_t> color;
};

struct LineRange {
    int start = 0, end = 0;
    float width = 0; // pixels, without trailing spaces
};

struct Prepared {
    std::vector<Paragraph> paragraphs;
    std::vector<std::shared_ptr<const Font>> fonts;
    std::vector<ColorRGBA> colors;
};

// Returns the font's index, adding the font if it is new. Glyphs refer to fonts by this index, so
// entries are never reordered. A linear search is enough for the few fonts of one text.
uint16_t FontSlot(std::vector<std::shared_ptr<const Font>>& fonts, const std::shared_ptr<const Font>& font) {
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font) {
            return static_cast<uint16_t>(i);
        }
    }
    fonts.push_back(font);
    return static_cast<uint16_t>(fonts.size() - 1);
}

// Itemises one paragraph into font runs, shapes them and stores their advances in ems. `colors`
// must hold one entry per code point, and prep.fonts[0] must already be the primary font.
void PrepareParagraph(std::u32string_view text, const uint16_t* colors, Prepared& prep) {
    Paragraph para;
    const size_t n = text.size();
    para.charAdvance.assign(n, 0.0f);
    para.space.resize(n);
    para.clusterStart.assign(n, false);
    para.color.assign(colors, colors + n);
    const FontRegistry& registry = FontRegistry::Shared();
    // A copy: fallbacks are appended to prep.fonts while the text is itemised.
    const std::shared_ptr<const Font> primary = prep.fonts[0];

    // Split into runs by the font that has the glyphs; neutral characters join the run they are in.
    size_t runStart = 0;
    uint16_t runFont = 0;
    // Shapes the pending run up to `end` and starts the next one there. An empty stretch does
    // nothing, which covers an empty paragraph and a change of font at the first character.
    auto flush = [&](size_t end) {
        if (end <= runStart) {
            return;
        }
        const std::shared_ptr<const Font> font = prep.fonts[runFont];
        auto shaped = Shape(font, text.substr(runStart, end - runStart));
        // Design units become ems: an advance of 1024 in a font of 2048 units is 0.5 em, or 10
        // pixels at size 20.
        const float unit = 1.0f / static_cast<float>(font->Face().unitsPerEm);
        for (const ShapedGlyph& g : shaped->glyphs) {
            // Moves the cluster from run to paragraph numbering, which the colours, spaces and
            // line ranges use.
            const uint32_t cluster = static_cast<uint32_t>(runStart) + g.cluster;
            para.glyphs.push_back(
                {g.glyph, cluster, runFont, g.advance * unit, g.xOffset * unit, g.yOffset * unit});
            if (cluster < n) {
                para.charAdvance[cluster] += g.advance * unit;
                para.clusterStart[cluster] = true;
            }
        }
        runStart = end;
    };
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        para.space[i] = IsBreakSpace(c);
        if (IsNeutral(c)) {
            continue;
        }
        // Slot 0 is the primary font. It is also used when no fallback has the character, so the
        // primary font's missing-glyph shape is drawn.
        uint16_t want = 0;
        if (!primary->HasGlyph(c)) {
            if (auto fallback = registry.FallbackFor(*primary, c)) {
                want = FontSlot(prep.fonts, fallback);
            }
        }
        if (want != runFont) {
            // The pending run must be shaped with its old font before runFont changes.
            flush(i);
            runFont = want;
        }
    }
    flush(n);
    prep.paragraphs.push_back(std::move(para));
}

// Splits the text at line feeds and shapes each part. The font goes in first, so slot 0 is the
// primary one.
Prepared Prepare(std::string_view text, const TextSettings& settings,
                 const std::shared_ptr<const Font>& font) {
    Prepared prep;
    prep.fonts.push_back(font);
    StyledText styled = ParseRichText(text, settings.color, settings.richText);
    prep.colors = std::move(styled.colors);
    const std::u32string& t = styled.text;
    size_t start = 0;
    // "<=" rather than "<" keeps the paragraph after a final line feed: "a\n" gives "a" and an
    // empty one, and an empty text gives one empty paragraph.
    while (start <= t.size()) {
        size_t end = t.find(U'\n', start);
        if (end == std::u32string::npos) {
            end = t.size();
        }
        size_t stop = end;
        // Drops the carriage return of a CR LF pair, and also one that ends the text.
        if (stop > start && t[stop - 1] == U'\r') {
            --stop;
        }
        PrepareParagraph(std::u32string_view(t).substr(start, stop - start), styled.colorIndex.data() + start,
                         prep);
        start = end + 1;
    }
    return prep;
}

// Width in pixels of the code points in start..end. Trailing spaces do not count, so they do not
// shift centred or right-aligned lines; leading ones do.
float RangeWidth(const Paragraph& p, int start, int end, float size) {
    while (end > start && p.space[end - 1]) {
        --end;
    }
    float w = 0;
    for (int i = start; i < end; ++i) {
        w += p.charAdvance[i];
    }
    return w * size;
}

// Greedy word wrap: break after the last space that fits; a word wider than the line breaks
// between characters and reports `forced`.
void BreakLines(const Paragraph& p, float size, float maxWidth, std::vector<LineRange>& out, bool& forced) {
    const int n = static_cast<int>(p.charAdvance.size());
    int start = 0;
    int breakAt = -1;
    float x = 0;
    int i = 0;
    while (i < n) {
        const float adv = p.charAdvance[i] * size;
        // Spaces never start a new line themselves: they may hang past the edge, and the next
        // visible character decides.
        if (p.space[i]) {
            x += adv;
            ++i;
            breakAt = i;
            continue;
        }
        // The test i > start lets a line take at least one character however narrow it is, without
        // which the loop would never advance. With 10-pixel characters and a width of 35, "aa bb"
        // reaches 40 at the first "b" and breaks after the space, giving 0..3 and 3..5, both 20
        // wide.
        if (x + adv > maxWidth + kFitEpsilon && i > start && p.clusterStart[i]) {
            const int end = breakAt > start ? breakAt : i;
            forced = forced || breakAt <= start;
            out.push_back({start, end, RangeWidth(p, start, end, size)});
            start = end;
            // Characters between the break and i were already walked, so their width carries over
            // to the new line. The same i is then tested again, and a word still too wide breaks
            // between characters.
            x = RangeWidth(p, start, i, size);
            breakAt = -1;
            continue;
        }
        x += adv;
        ++i;
    }
    // The rest always forms a line, so an empty paragraph still yields one and takes up height.
    out.push_back({start, n, RangeWidth(p, start, n, size)});
}

// The same greedy wrap for right-to-left text in visual order: lines are filled from the right
// end, so the first line is the rightmost stretch. Each line keeps its own visual order.
void BreakLinesFromEnd(const Paragraph& p, float size, float maxWidth, std::vector<LineRange>& out,
                       bool& forced) {
    int end = static_cast<int>(p.charAdvance.size());
    int breakAt = -1; // a line may start here (just after a space)
    float x = 0;
    int i = end - 1;
    while (i >= 0) {
        const float adv = p.charAdvance[i] * size;
        if (p.space[i]) {
            x += adv;
            breakAt = i + 1;
            --i;
            continue;
        }
        // The mirror of the test in BreakLines: a line breaks before i + 1, so that code point
        // must start a cluster. With 10-pixel characters and a width of 35, "aa bb" gives 3..5
        // first and then 0..3.
        if (x + adv > maxWidth + kFitEpsilon && i + 1 < end && p.clusterStart[i + 1]) {
            // A break after a space at the very end of the line would leave an empty line, hence
            // breakAt < end.
            const bool atSpace = breakAt > i + 1 && breakAt < end;
            const int start = atSpace ? breakAt : i + 1;
            forced = forced || !atSpace;
            out.push_back({start, end, RangeWidth(p, start, end, size)});
            end = start;
            // Carries over what lies between i and the new end, as that part of the broken word
            // belongs to the next line.
            x = RangeWidth(p, i + 1, end, size);
            breakAt = -1;
            continue;
        }
        x += adv;
        --i;
    }
    out.push_back({0, end, RangeWidth(p, 0, end, size)});
}

struct Broken {
    std::vector<std::vector<LineRange>> lines; // per paragraph
    int lineCount = 0;
    float maxWidth = 0;
    bool forced = false;
};

// Breaks every paragraph at one size. The widest line and the `forced` flag are taken over all of
// them, which is what best fit needs to judge a size.
Broken BreakAll(const Prepared& prep, float size, float maxWidth, bool fromEnd) {
    Broken b;
    b.lines.resize(prep.paragraphs.size());
    for (size_t i = 0; i < prep.paragraphs.size(); ++i) {
        if (fromEnd)
            BreakLinesFromEnd(prep.paragraphs[i], size, maxWidth, b.lines[i], b.forced);
        else
            BreakLines(prep.paragraphs[i], size, maxWidth, b.lines[i], b.forced);
        b.lineCount += static_cast<int>(b.lines[i].size());
        for (const LineRange& r : b.lines[i]) {
            b.maxWidth = std::max(b.maxWidth, r.width);
        }
    }
    return b;
}

struct Metrics {
    float ascent, descent, lineStep;
    float BlockHeight(int lines) const {
        return lines <= 0 ? 0.0f : ascent + descent + static_cast<float>(lines - 1) * lineStep;
    }
};

Metrics MetricsAt(const Font& font, float size, float lineSpacing) {
    return {font.Ascent(size), font.Descent(size), font.LineHeight(size) * lineSpacing};
}

// True when nothing is left to place, even if the source held only paired tags. A lone line feed
// is not empty: it makes two paragraphs and so has height.
bool IsEmpty(const Prepared& prep) {
    return prep.paragraphs.size() == 1 && prep.paragraphs[0].charAdvance.empty();
}

std::shared_ptr<const Font> ResolveFont(const TextSettings& settings) {
    if (settings.font) {
        return settings.font;
    }
    return FontRegistry::Shared().DefaultFont();
}

} // namespace

// Returns the visible text with one colour index per code point; index 0 is the base colour. With
// valid tags, "a<color=…>b</color>c" gives "abc" with indices 0, 1, 0.
StyledText ParseRichText(std::string_view utf8, ColorRGBA baseColor, bool richText) {
    StyledText out;
    out.colors.push_back(baseColor);
    // Text without "<" cannot hold a tag, so the scan is skipped.
    if (!richText || utf8.find('<') == std::string_view::npos) {
        AppendUtf8(utf8, out.text);
        out.colorIndex.assign(out.text.size(), 0);
        return out;
    }
    std::vector<Tag> tags;
    for (size_t pos = utf8.find('<'); pos != std::string_view::npos; pos = utf8.find('<', pos + 1)) {
        Tag tag{};
        if (ReadTag(utf8, pos, tag)) {
            tags.push_back(tag);
            // The loop resumes at pos + 1, which is the first byte after the tag.
            pos = tag.end - 1;
        }
    }
    // Pair closing tags with the nearest open one; whatever stays unpaired is shown as written.
    std::vector<size_t> stack;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].open) {
            stack.push_back(i);
        } else if (!stack.empty()) {
            // In "<color=…>x<color=…>y</color>" the closing tag pairs with the second opening, and
            // the first one stays in the text.
            tags[stack.back()].matched = true;
            tags[i].matched = true;
            stack.pop_back();
        }
    }
    std::vector<uint16_t> colorStack{0};
    size_t pos = 0;
    // Appends the source from pos to `end` and gives the new code points the current colour.
    // Unmatched tags are skipped by the loop below without moving pos, so their text is included
    // here.
    auto emit = [&](size_t end) {
        AppendUtf8(utf8.substr(pos, end - pos), out.text);
        out.colorIndex.resize(out.text.size(), colorStack.back());
        pos = end;
    };
    for (const Tag& tag : tags) {
        if (!tag.matched) {
            continue;
        }
        emit(tag.begin);
        pos = tag.end;
        if (tag.open) {
            // Indices are 16 bits wide. Once the list is full, further tags reuse its last colour,
            // and the stack still grows so that closing tags stay in step.
            if (out.colors.size() < std::numeric_limits<uint16_t>::max()) {
                out.colors.push_back(tag.color);
            }
            colorStack.push_back(static_cast<uint16_t>(out.colors.size() - 1));
        } else if (colorStack.size() > 1) {
            colorStack.pop_back();
        }
    }
    emit(utf8.size());
    return out;
}

// Does the full layout without looking for a cached one, though Shape still caches runs. Positions
// are in pixels from the rectangle's top left, with y downwards. Without a font the result has no
// glyphs.
TextLayout BuildTextLayout(std::string_view text, const TextSettings& settings, Vec2 rectSize) {
    TextLayout layout;
    layout.rectSize = rectSize;
    std::shared_ptr<const Font> font = ResolveFont(settings);
    if (!font) {
        Log::Error("TextLayout: no font to lay out text with");
        return layout;
    }
    const Prepared prep = Prepare(text, settings, font);
    layout.fonts = prep.fonts;
    layout.colors = prep.colors;
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    // An infinite width never wraps, so the paragraphs become one line each.
    const float wrapWidth = wrap ? rectSize.x : std::numeric_limits<float>::infinity();
    const float spacing = settings.lineSpacing;

    float size = std::max(settings.fontSize, 0.0f);
    if (settings.bestFit && !IsEmpty(prep)) {
        // The largest whole size in min..max whose lines fit the rectangle without breaking a word.
        auto fits = [&](int s) {
            const float fs = static_cast<float>(s);
            Broken b = BreakAll(prep, fs, wrapWidth, settings.rightToLeftLines);
            // The width is checked as well as `forced`, because unwrapped lines never force a
            // break and a single character may be wider than the rectangle.
            return !b.forced && b.maxWidth <= rectSize.x + kFitEpsilon &&
                   MetricsAt(*font, fs, spacing).BlockHeight(b.lineCount) <= rectSize.y + kFitEpsilon;
        };
        int lo = std::max(1, settings.bestFitMinSize);
        int hi = std::max(lo, settings.bestFitMaxSize);
        // Trying the maximum first saves the search for text that easily fits.
        if (fits(hi)) {
            lo = hi;
        } else {
            int best = lo;
            // A binary search that takes it that sizes below a fitting one fit too. For 10..40
            // with 40 failing it tries 24, then 32 if that fits or 16 if not. When no size fits,
            // `best` stays at the minimum, which is used anyway.
            int a = lo, b = hi - 1;
            while (a <= b) {
                const int mid = a + (b - a) / 2;
                if (fits(mid)) {
                    best = mid;
                    a = mid + 1;
                } else {
                    b = mid - 1;
                }
            }
            lo = best;
        }
        size = static_cast<float>(lo);
    }
    layout.fontSize = size;
    // Fonts, colours and the size are already filled in, while an empty text leaves the lines and
    // preferred sizes untouched.
    if (IsEmpty(prep)) {
        return layout;
    }

    const Metrics m = MetricsAt(*font, size, spacing);
    const Broken broken = BreakAll(prep, size, wrapWidth, settings.rightToLeftLines);
    layout.preferredHeight = m.BlockHeight(broken.lineCount);
    // The preferred width is that of the unwrapped text, so wrapped text needs a second pass. Line
    // direction plays no part there, as each paragraph is one line.
    layout.preferredWidth =
        wrap ? BreakAll(prep, size, std::numeric_limits<float>::infinity(), false).maxWidth : broken.maxWidth;

    int shown = broken.lineCount;
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        // Drops whole lines from the end until the block fits, down to none if even one is too
        // high.
        while (shown > 0 && m.BlockHeight(shown) > rectSize.y + kFitEpsilon) {
            --shown;
        }
        layout.truncated = shown < broken.lineCount;
    }
    const int anchor = static_cast<int>(settings.alignment);
    // Alignment values run row by row, three columns to a row: 5 gives column 2 and row 1, the
    // right of the middle row.
    const int column = anchor % 3, row = anchor / 3;
    const float blockHeight = m.BlockHeight(shown);
    // For a block higher than the rectangle this is negative in the lower two rows, so the text
    // overflows at both ends or at the top.
    const float top =
        row == 0 ? 0.0f : (row == 1 ? (rectSize.y - blockHeight) * 0.5f : rectSize.y - blockHeight);

    int lineIndex = 0;
    for (size_t pi = 0; pi < prep.paragraphs.size() && lineIndex < shown; ++pi) {
        const Paragraph& p = prep.paragraphs[pi];
        // Clusters rise along the glyph list, so for left-to-right lines g carries on from the
        // line before instead of searching again.
        size_t g = 0;
        for (const LineRange& r : broken.lines[pi]) {
            if (lineIndex >= shown) {
                break;
            }
            TextLine line;
            line.width = r.width;
            line.baseline = top + m.ascent + static_cast<float>(lineIndex) * m.lineStep;
            line.firstGlyph = static_cast<int>(layout.glyphs.size());
            float pen =
                column == 0 ? 0.0f : (column == 1 ? (rectSize.x - r.width) * 0.5f : rectSize.x - r.width);
            // Right-to-left lines come from the paragraph's end backwards.
            if (settings.rightToLeftLines)
                g = 0;
            while (g < p.glyphs.size() && p.glyphs[g].cluster < static_cast<uint32_t>(r.start)) {
                ++g;
            }
            for (; g < p.glyphs.size() && p.glyphs[g].cluster < static_cast<uint32_t>(r.end); ++g) {
                const Paragraph::Glyph& pg = p.glyphs[g];
                // Spaces move the pen but leave no glyph, so a layout's glyph count can be lower
                // than its character count.
                if (!p.space[pg.cluster]) {
                    // The font's y offsets point up while the layout's y points down, hence the
                    // minus sign.
                    layout.glyphs.push_back({pg.glyph, pen + pg.xOffset * size,
                                             line.baseline - pg.yOffset * size, pg.font,
                                             p.color[pg.cluster]});
                }
                pen += pg.advance * size;
            }
            line.glyphCount = static_cast<int>(layout.glyphs.size()) - line.firstGlyph;
            layout.lines.push_back(line);
            ++lineIndex;
        }
    }
    return layout;
}

// The cached front of BuildTextLayout. The result is shared and const, so callers may keep it
// after it leaves the cache.
std::shared_ptr<const TextLayout> LayoutText(std::string_view text, const TextSettings& settings,
                                             Vec2 rectSize) {
    TextLayoutCache& cache = TextLayoutCache::Shared();
    // Resolved before the key is built, so settings without a font share entries with those naming
    // the default font, and a new default font leads to new entries.
    std::shared_ptr<const Font> font = ResolveFont(settings);
    LayoutKey key{std::string(text),
                  font.get(),
                  settings.fontSize,
                  settings.lineSpacing,
                  rectSize.x,
                  rectSize.y,
                  settings.alignment,
                  settings.horizontalOverflow,
                  settings.verticalOverflow,
                  settings.richText,
                  settings.bestFit,
                  settings.bestFit ? settings.bestFitMinSize : 0,
                  settings.bestFit ? settings.bestFitMaxSize : 0,
                  settings.rightToLeftLines};
    if (const auto* found = cache.impl().layouts.Find(key)) {
        cache.CountHit();
        return *found;
    }
    cache.CountMiss();
    TextSettings resolved = settings;
    resolved.font = font;
    auto layout = std::make_shared<const TextLayout>(BuildTextLayout(text, resolved, rectSize));
    cache.impl().layouts.Insert(std::move(key), layout);
    return layout;
}

// Returns the preferred size at the given font size. With overflow in both directions the
// rectangle does not affect it, so a fixed 0 × 0 gives one cache entry per text and settings. Line
// feeds still start new lines.
Vec2 MeasureText(std::string_view text, const TextSettings& settings) {
    TextSettings s = settings;
    s.bestFit = false;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    auto layout = LayoutText(text, s, Vec2{0, 0});
    return {layout->preferredWidth, layout->preferredHeight};
}

} // namespace Engine
