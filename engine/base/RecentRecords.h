#pragma once
// The newest `capacity` records of something a run keeps appending to (sound requests,
// platform calls): a long run keeps what a snapshot shows and counts what it dropped,
// instead of growing without end.
#include <cstddef>
#include <deque>

namespace eng {

template <typename T>
class RecentRecords {
public:
    explicit RecentRecords(size_t capacity) : m_capacity(capacity) {}

    void push_back(T record) {
        m_records.push_back(std::move(record));
        if (m_records.size() > m_capacity) {
            m_records.pop_front();
            ++m_dropped;
        }
    }
    void clear() {
        m_records.clear();
        m_dropped = 0;
    }

    // Oldest kept first.
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }
    size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    const T& operator[](size_t i) const { return m_records[i]; }
    const T& back() const { return m_records.back(); }
    // Records pushed out to make room since the last clear().
    size_t dropped() const { return m_dropped; }
    size_t capacity() const { return m_capacity; }

private:
    std::deque<T> m_records;
    size_t m_capacity;
    size_t m_dropped = 0;
};

} // namespace eng
