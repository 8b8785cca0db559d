// An open-addressing index from text to a small integer, looked up by QStringView so a
// hit costs no allocation. The caller keeps the texts; the index keeps their ids.
#pragma once

#include <QHashFunctions>
#include <QStringView>
#include <vector>

class StringIndex
{
public:
    // Id of `key`, or -1. `keyOf(id)` returns the text stored for an id.
    template <typename KeyOf>
    int find(QStringView key, size_t hash, KeyOf keyOf) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &s = m_slots[i];
            if (s.id < 0)
                return -1;
            if (s.hash == hash && keyOf(s.id) == key)
                return s.id;
        }
    }

    // Adds an id for a text known to be absent.
    void insert(size_t hash, int id)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            grow();
        place(hash, id);
        ++m_count;
    }

    void clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), Slot());
        m_count = 0;
    }

    static size_t hashOf(QStringView key) { return qHash(key, 0); }

private:
    struct Slot
    {
        size_t hash = 0;
        int id = -1;
    };

    void place(size_t hash, int id)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i].id >= 0)
            i = (i + 1) & mask;
        m_slots[i] = Slot{hash, id};
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 256 : old.size() * 2, Slot());
        for (const Slot &s : old)
            if (s.id >= 0)
                place(s.hash, s.id);
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};
