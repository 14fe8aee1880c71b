#pragma once
// A growable array of plain values on the C heap, for the .xls reader process, which keeps to the
// C library (no operator new, no exceptions): a failed allocation is an answer, never a throw.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace xlsreader {

template <typename T>
class MallocArray {
    static_assert(std::is_trivially_copyable_v<T>, "kept on the C heap and moved by realloc");

public:
    MallocArray() = default;
    ~MallocArray() { std::free(m_data); }
    MallocArray(const MallocArray&) = delete;
    MallocArray& operator=(const MallocArray&) = delete;

    // Room for at least this many elements; false when out of memory. Grows geometrically.
    bool reserve(std::size_t count)
    {
        if (count <= m_capacity)
            return true;
        std::size_t capacity = m_capacity ? m_capacity : 16;
        while (capacity < count) {
            if (capacity > SIZE_MAX / 2 / sizeof(T))
                return false;
            capacity *= 2;
        }
        T* grown = static_cast<T*>(std::realloc(m_data, capacity * sizeof(T)));
        if (!grown)
            return false;
        m_data = grown;
        m_capacity = capacity;
        return true;
    }
    // Exactly this many elements, their values unset beyond the old size; false when out of memory.
    bool resize(std::size_t count)
    {
        if (count > m_capacity) {
            if (count > SIZE_MAX / sizeof(T))
                return false;
            T* grown = static_cast<T*>(std::realloc(m_data, count * sizeof(T)));
            if (!grown)
                return false;
            m_data = grown;
            m_capacity = count;
        }
        m_size = count;
        return true;
    }
    bool push(const T& value)
    {
        if (m_size == m_capacity && !reserve(m_size + 1))
            return false;
        m_data[m_size++] = value;
        return true;
    }
    bool append(const T* values, std::size_t count)
    {
        if (!reserve(m_size + count))
            return false;
        if (count)
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
        return true;
    }
    // Appends without a check: the caller reserved the room.
    void pushReserved(const T& value) { m_data[m_size++] = value; }
    void clear() { m_size = 0; }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }

private:
    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace xlsreader
