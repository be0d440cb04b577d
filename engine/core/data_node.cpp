/*
 * Builds the nodes of a scene-data tree and looks up record members. Each factory starts from a
 * null node and fills only the kind and the value that belongs to it, so the other accessors
 * return their defaults.
 */
#include "engine/core/data_node.h"

namespace Engine {

DataNode DataNode::Bool(bool v) {
    DataNode n;
    n.m_kind = Kind::Bool;
    n.m_bool = v;
    return n;
}

DataNode DataNode::Number(double v, bool integral) {
    DataNode n;
    n.m_kind = Kind::Number;
    n.m_number = v;
    n.m_integral = integral;
    return n;
}

DataNode DataNode::String(std::string v) {
    DataNode n;
    n.m_kind = Kind::String;
    n.m_string = std::move(v);
    return n;
}

DataNode DataNode::List(std::vector<DataNode> items) {
    DataNode n;
    n.m_kind = Kind::List;
    n.m_items = std::move(items);
    return n;
}

DataNode DataNode::Record(std::vector<std::pair<std::string, DataNode>> members) {
    DataNode n;
    n.m_kind = Kind::Record;
    n.m_members = std::move(members);
    return n;
}

// Searches in stored order, so the first of several equal keys wins. A node without members gives
// null. The pointer refers into this node and may dangle once members are added.
const DataNode* DataNode::Member(std::string_view key) const {
    for (const auto& [k, v] : m_members)
        if (k == key)
            return &v;
    return nullptr;
}

// The article is included so the text fits straight after "found" in an error message.
std::string_view DataNode::KindName() const {
    switch (m_kind) {
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return "a bool";
    case Kind::Number:
        return "a number";
    case Kind::String:
        return "a string";
    case Kind::List:
        return "a list";
    case Kind::Record:
        return "a record";
    }
    return "?";
}

} // namespace Engine
