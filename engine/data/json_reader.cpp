/*
 * Turns JSON text into a DataNode tree by listening to the parser's events instead of building the
 * library's own value. TreeBuilder keeps a stack of the containers still open: an opening event
 * pushes a level, and a closing one pops it and hands the finished node to its parent through Put,
 * the same way a plain value goes in. The value that arrives with the stack empty is the whole
 * document. A handler that returns false stops the parse and leaves its reason in `error`, which
 * ParseJson passes on.
 */
#include "engine/data/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine::Data {

std::string JoinPath(const std::string& path, std::string_view key) {
    // An empty path stands for the top of the document, so the first key gets no leading dot: ""
    // with "name" gives "name", "objects[0]" with "name" gives "objects[0].name".
    if (path.empty())
        return std::string(key);
    std::string out = path;
    out += '.';
    out += key;
    return out;
}

std::string JoinPath(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

namespace {

using Json = nlohmann::json;

// Builds the tree straight from the parser's events: members stay in file order (the library's
// own value type sorts them) and duplicate keys can be refused instead of silently overwritten.
class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view text) : m_text(text) {}

    std::optional<DataNode> result;
    std::string error;

    bool null() { return Put(DataNode()); }
    bool boolean(bool v) { return Put(DataNode::Bool(v)); }
    // The flag marks the number as whole. It follows how the number is written: 1 arrives here,
    // 1.0 arrives at number_float. A double holds whole numbers exactly only up to 2^53; larger
    // ones are rounded.
    bool number_integer(Json::number_integer_t v) {
        return Put(DataNode::Number(static_cast<double>(v), true));
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return Put(DataNode::Number(static_cast<double>(v), true));
    }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return Put(DataNode::Number(v, false));
    }
    bool string(Json::string_t& v) { return Put(DataNode::String(std::move(v))); }
    bool binary(Json::binary_t&) { return Fail(CurrentPath(), "binary values are not JSON text"); }
    bool start_object(std::size_t) { return Open(DataNode::Record()); }
    bool key(Json::string_t& k) {
        Level& top = m_stack.back();
        // A member joins the node only once its value is complete, so this finds earlier members
        // of the same record. The path is built up to the record and `k` joined by hand, because
        // top.key doesn't hold the new key yet.
        if (top.node.Member(k))
            return Fail(JoinPath(PathOf(m_stack.size() - 1), k), "duplicate key");
        top.key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(DataNode::List()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // Syntax errors read "[json.exception.parse_error.101] parse error at line 3, column 7:
        // syntax error …"; keep the part from the position on. Others (a number too large) carry
        // no position, so it is worked out from the bytes read.
        std::string message = ex.what();
        if (auto at = message.find("parse error at "); at != std::string::npos) {
            error = message.substr(at + 15);
            return false;
        }
        if (auto bracket = message.find("] "); bracket != std::string::npos)
            message = message.substr(bracket + 2);
        std::string_view read = m_text.substr(0, std::min(position, m_text.size()));
        size_t line = 1 + static_cast<size_t>(std::count(read.begin(), read.end(), '\n'));
        size_t lineStart = read.rfind('\n');
        size_t column = lineStart == std::string_view::npos ? read.size() : read.size() - lineStart - 1;
        error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
        return false;
    }

private:
    struct Level {
        DataNode node;
        std::string key; // the member being read, for records
    };
    std::string_view m_text;
    std::vector<Level> m_stack;

    bool Fail(std::string path, std::string_view message) {
        error = path.empty() ? std::string(message) : path + ": " + std::string(message);
        return false;
    }

    // The path of the container at `depth` in the stack.
    std::string PathOf(size_t depth) const {
        std::string path;
        for (size_t i = 0; i < depth; ++i) {
            const DataNode& parent = m_stack[i].node;
            // A list's element is pushed only when complete, so its current size is the index of
            // the one being read: with two objects done, the path is "objects[2]".
            path = parent.IsRecord() ? JoinPath(path, m_stack[i].key) : JoinPath(path, parent.Items().size());
        }
        return path;
    }
    // The path of the value being read now.
    std::string CurrentPath() const { return PathOf(m_stack.size()); }

    bool Open(DataNode container) {
        // Checked before the push, so the stack never holds more than kMaxJsonDepth levels, and
        // the path names the container that didn't fit.
        if (m_stack.size() >= static_cast<size_t>(kMaxJsonDepth))
            return Fail(CurrentPath(), "nested too deeply");
        m_stack.push_back({std::move(container), {}});
        return true;
    }
    bool Close() {
        // The node has to be moved out before pop_back destroys its level; Put then sees the
        // parent on top.
        DataNode done = std::move(m_stack.back().node);
        m_stack.pop_back();
        return Put(std::move(done));
    }
    bool Put(DataNode value) {
        if (m_stack.empty()) {
            result = std::move(value);
            return true;
        }
        Level& top = m_stack.back();
        if (top.node.IsRecord())
            top.node.Add(std::move(top.key), std::move(value));
        else
            top.node.Push(std::move(value));
        return true;
    }
};

} // namespace

std::optional<DataNode> ParseJson(std::string_view text, std::string& error) {
    TreeBuilder builder(text);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const Json::exception& ex) {
        builder.error = ex.what();
        ok = false;
    }
    // Both checks count: text left over after a complete value fails the parse although `result`
    // is already set. `error` is written only on failure.
    if (!ok || !builder.result) {
        error = builder.error.empty() ? "not JSON" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.result);
}

} // namespace Engine::Data
