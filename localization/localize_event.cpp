/*
 * Subscribers live in one shared list, and removing one just empties its callable; Compact erases
 * the emptied entries once no call is walking the list. Invoke and CallTakenOut both go through
 * CallWhere, which runs the entries carrying a given mark. Mark 0 is the normal state, and
 * CallTakenOut gives its entries another mark while it runs.
 */
#include "localization/localize_event.h"

#include <algorithm>

namespace Orvale::Utilities {

void LocalizeEvent::List::Compact() {
    if (calling > 0)
        return;
    std::erase_if(entries, [](const Entry& e) { return !e.fn; });
}

Engine::ListenerId LocalizeEvent::Add(Notification fn) {
    const Engine::ListenerId id = m_list->nextId++;
    // An empty callable uses up an id but is not stored, since an empty fn means a removed entry.
    if (fn)
        m_list->entries.push_back({id, std::move(fn), 0});
    return id;
}

void LocalizeEvent::Remove(Engine::ListenerId id) {
    for (Entry& e : m_list->entries)
        if (e.id == id)
            e.fn = nullptr;
    m_list->Compact();
}

Engine::ScopedConnection LocalizeEvent::Connect(Notification fn) {
    const Engine::ListenerId id = Add(std::move(fn));
    // Held weakly, so the connection may outlive the event: lock() then fails and nothing is done.
    std::weak_ptr<List> weak = m_list;
    return Engine::ScopedConnection([weak, id] {
        if (auto list = weak.lock()) {
            for (Entry& e : list->entries)
                if (e.id == id)
                    e.fn = nullptr;
            list->Compact();
        }
    });
}

void LocalizeEvent::RemoveAll() {
    for (Entry& e : m_list->entries)
        e.fn = nullptr;
    m_list->Compact();
}

bool LocalizeEvent::HasSubscribers() const {
    return Count() > 0;
}

std::size_t LocalizeEvent::Count() const {
    return static_cast<std::size_t>(std::count_if(m_list->entries.begin(), m_list->entries.end(),
                                                  [](const Entry& e) { return e.fn && e.takenOut == 0; }));
}

void LocalizeEvent::CallWhere(int takenOut) {
    auto list = m_list; // a subscriber may drop the last other owner while it runs
    // Counts nested calls, so entries are erased when the outermost one ends; erasing earlier
    // would shift them under the index loops.
    list->calling++;
    struct Done {
        List& list;
        ~Done() {
            list.calling--;
            list.Compact();
        }
    } done{*list};
    // Entries added during the call land behind `count` and wait for the next call.
    const std::size_t count = list->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = list->entries[i];
        if (!e.fn || e.takenOut != takenOut)
            continue;
        Notification fn = e.fn; // the entry may be removed, or the vector grow, while it runs
        fn();
    }
}

void LocalizeEvent::Invoke() {
    CallWhere(0);
}

void LocalizeEvent::CallTakenOut() {
    auto list = m_list;
    // Nested calls get marks 1, 2 and so on, so each puts back just the entries it took.
    const int mark = ++list->takeDepth;
    for (Entry& e : list->entries)
        if (e.takenOut == 0)
            e.takenOut = mark;
    struct PutBack {
        List& list;
        int mark;
        ~PutBack() {
            for (Entry& e : list.entries)
                if (e.takenOut == mark)
                    e.takenOut = 0;
            list.takeDepth--;
        }
    } putBack{*list, mark};
    CallWhere(mark);
}

} // namespace Orvale::Utilities
