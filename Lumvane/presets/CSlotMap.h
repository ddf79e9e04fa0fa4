// Address to slot number, in one flat table: open addressing with linear
// probing, removal by shifting the following entries back. Filling it for
// every preset touches one array instead of allocating a node per preset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CSlotMap
{
public:
    CSlotMap() { clear(0); }

    // Empty, with room for `expected` entries without growing.
    void clear(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        mEntries.assign(capacity, Entry{});
        mSize = 0;
    }

    // -1 when the address has no slot.
    int find(const void* key) const
    {
        for (std::size_t i = home(key);; i = next(i))
        {
            if (mEntries[i].key == key)
                return static_cast<int>(mEntries[i].slot);
            if (mEntries[i].key == nullptr)
                return -1;
        }
    }

    void set(const void* key, std::uint32_t slot)
    {
        if ((mSize + 1) * 2 > mEntries.size())
            grow();
        std::size_t i = home(key);
        while (mEntries[i].key != nullptr && mEntries[i].key != key)
            i = next(i);
        if (mEntries[i].key == nullptr)
            ++mSize;
        mEntries[i] = {key, slot};
    }

    void erase(const void* key)
    {
        std::size_t hole = home(key);
        while (mEntries[hole].key != key)
        {
            if (mEntries[hole].key == nullptr)
                return;
            hole = next(hole);
        }
        // Entries after the hole move back into it unless their home lies
        // cyclically after the hole and up to their position.
        for (std::size_t i = next(hole); mEntries[i].key != nullptr; i = next(i))
        {
            const std::size_t h = home(mEntries[i].key);
            const bool stays = hole < i ? (hole < h && h <= i) : (hole < h || h <= i);
            if (!stays)
            {
                mEntries[hole] = mEntries[i];
                hole = i;
            }
        }
        mEntries[hole] = Entry{};
        --mSize;
    }

private:
    struct Entry
    {
        const void* key = nullptr;
        std::uint32_t slot = 0;
    };

    std::size_t home(const void* key) const
    {
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return static_cast<std::size_t>((bits * 0x9e3779b97f4a7c15ull) >> 32) & (mEntries.size() - 1);
    }

    std::size_t next(std::size_t i) const { return (i + 1) & (mEntries.size() - 1); }

    void grow()
    {
        std::vector<Entry> old = std::move(mEntries);
        mEntries.assign(old.size() * 2, Entry{});
        mSize = 0;
        for (const Entry& entry : old)
            if (entry.key != nullptr)
                set(entry.key, entry.slot);
    }

    std::vector<Entry> mEntries;
    std::size_t mSize = 0;
};
