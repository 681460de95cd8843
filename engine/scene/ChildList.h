#pragma once
// A node's children: a vector that also keeps room at its front, so that removing or
// inserting a child moves only the children on the shorter side of it. The children that
// go first are usually the oldest ones (the ground pieces the runner has left behind, at
// the front of a batch of thousands), which then cost nothing to remove.
//
// Ownership: holds a RefPtr to each child. Iterators and indices are invalidated by any
// insert or erase, as a vector's are.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/Ref.h"

namespace eng {

template <class T>
class ChildList {
    using Items = std::vector<RefPtr<T>>;

public:
    using value_type = RefPtr<T>;
    using iterator = typename Items::iterator;
    using const_iterator = typename Items::const_iterator;

    iterator begin() { return m_items.begin() + diff(m_first); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin() + diff(m_first); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size() - m_first; }
    bool empty() const { return size() == 0; }
    const RefPtr<T>& operator[](size_t i) const { return m_items[m_first + i]; }
    const RefPtr<T>& front() const { return m_items[m_first]; }
    const RefPtr<T>& back() const { return m_items.back(); }

    void insert(const_iterator pos, RefPtr<T> item) {
        const size_t at = size_t(pos - begin());
        if (m_first > 0 && at < size() / 2 + 1) {
            // Into the room at the front: the children before `at` step one to the left.
            --m_first;
            auto first = begin();
            std::move(first + 1, first + diff(at) + 1, first);
            first[diff(at)] = std::move(item);
            return;
        }
        m_items.insert(m_items.begin() + diff(m_first + at), std::move(item));
    }

    void erase(const_iterator pos) {
        const size_t at = size_t(pos - begin());
        if (at < size() / 2) {
            auto first = begin();
            std::move_backward(first, first + diff(at), first + diff(at) + 1);
            m_items[m_first].reset();
            ++m_first;
            // Give the room back once it outgrows the children.
            if (m_first > kMinRoom && m_first > size()) {
                m_items.erase(m_items.begin(), m_items.begin() + diff(m_first));
                m_first = 0;
            }
            return;
        }
        m_items.erase(m_items.begin() + diff(m_first + at));
    }

    void clear() {
        m_items.clear();
        m_first = 0;
    }

private:
    static constexpr size_t kMinRoom = 16;
    static std::ptrdiff_t diff(size_t n) { return static_cast<std::ptrdiff_t>(n); }

    Items m_items;
    size_t m_first = 0; // slots before this are empty room
};

} // namespace eng
