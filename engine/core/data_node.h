#pragma once
// A plain tree of scene-data values (numbers, strings, bools, lists, records), independent of
// the file format, so component fields can be read without the JSON library in their headers.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class DataNode {
public:
    enum class Kind { Null, Bool, Number, String, List, Record };

    DataNode() = default;
    static DataNode Bool(bool v);
    static DataNode Number(double v, bool integral);
    static DataNode String(std::string v);
    static DataNode List(std::vector<DataNode> items = {});
    static DataNode Record(std::vector<std::pair<std::string, DataNode>> members = {});

    Kind kind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }
    bool IsBool() const { return m_kind == Kind::Bool; }
    bool IsNumber() const { return m_kind == Kind::Number; }
    /// A number written without fraction or exponent.
    bool IsIntegral() const { return m_kind == Kind::Number && m_integral; }
    bool IsString() const { return m_kind == Kind::String; }
    bool IsList() const { return m_kind == Kind::List; }
    bool IsRecord() const { return m_kind == Kind::Record; }

    bool AsBool() const { return m_bool; }
    double AsNumber() const { return m_number; }
    const std::string& AsString() const { return m_string; }
    const std::vector<DataNode>& Items() const { return m_items; }
    const std::vector<std::pair<std::string, DataNode>>& Members() const { return m_members; }
    /// The member named `key` of a record, or null.
    const DataNode* Member(std::string_view key) const;
    /// Appends a member (records) or an item (lists).
    void Add(std::string key, DataNode value) { m_members.emplace_back(std::move(key), std::move(value)); }
    void Push(DataNode value) { m_items.push_back(std::move(value)); }

    /// Short description of the kind for error messages ("a number", "a list", …).
    std::string_view KindName() const;

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    bool m_integral = false;
    double m_number = 0;
    std::string m_string;
    std::vector<DataNode> m_items;
    std::vector<std::pair<std::string, DataNode>> m_members;
};

} // namespace Engine
