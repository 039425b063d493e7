/// Hash maps keyed by a pointer or another 64-bit value.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace oxar {

/// Buckets whose chains are kept in ascending order of the full hash, so that a search can stop early.
template <class Key, class Value>
class HashChains {
public:
    HashChains(const HashChains&) = delete;
    HashChains& operator=(const HashChains&) = delete;

    int32_t Count() const { return count_; }
    int32_t BucketCount() const { return bucket_count_; }

    /// The key's value, or null.
    Value* Lookup(Key key) const {
        Node* node = *LinkOf(key);
        return node && node->key == key ? &node->value : nullptr;
    }

    /// False when the key is absent. The value is destroyed after it has left the map.
    bool Remove(Key key) {
        Node** link = LinkOf(key);
        if (!*link || (*link)->key != key) return false;
        Unlink(link);
        return true;
    }

    void Clear() {
        for (int32_t bucket = 0; bucket < bucket_count_; ++bucket) {
            while (buckets_[bucket]) Unlink(&buckets_[bucket]);
        }
    }

    /// Calls `visit(key, value)`, which must not change the map, for each entry.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (int32_t bucket = 0; bucket < bucket_count_; ++bucket) {
            for (Node* node = buckets_[bucket]; node; node = node->next) visit(node->key, node->value);
        }
    }

protected:
    explicit HashChains(int32_t bucket_count) : bucket_count_(bucket_count), buckets_(new Node*[bucket_count]()) {}
    ~HashChains() { Clear(); }

    /// True when the key was there already.
    bool InsertOrReplace(Key key, Value value) {
        Node** link = LinkOf(key);
        if (*link && (*link)->key == key) {
            std::swap((*link)->value, value);
            return true;
        }
        *link = new Node{key, std::move(value), *link, Hash(key)};
        ++count_;
        return false;
    }

    /// False, with everything as it was, when the new table cannot be had.
    bool MoveToTable(int32_t bucket_count) {
        std::unique_ptr<Node*[]> table(new (std::nothrow) Node*[bucket_count]());
        if (!table) return false;
        std::swap(table, buckets_);
        std::swap(bucket_count, bucket_count_);
        for (int32_t bucket = 0; bucket < bucket_count; ++bucket) {
            while (Node* node = table[bucket]) {
                Node** link = LinkOf(node->key);
                table[bucket] = std::exchange(node->next, *link);
                *link = node;
            }
        }
        return true;
    }

private:
    struct Node {
        Key key;
        Value value;
        Node* next;
        uint32_t hash;
    };

    /// djb2 over the key's eight bytes, lowest first.
    static uint32_t Hash(Key key) {
        uint64_t bits = 0;
        if constexpr (std::is_pointer_v<Key>) {
            bits = reinterpret_cast<uintptr_t>(key);
        } else {
            bits = static_cast<uint64_t>(key);
        }
        uint32_t hash = 5381;
        for (int byte = 0; byte < 8; ++byte) hash = hash * 33 + static_cast<uint8_t>(bits >> (8 * byte));
        return hash & 0x7FFFFFFF;
    }

    /// The link that leads to the key's node, or to the place where it belongs.
    Node** LinkOf(Key key) const {
        const uint32_t hash = Hash(key);
        Node** link = &buckets_[hash % static_cast<uint32_t>(bucket_count_)];
        while (*link && (*link)->hash <= hash && (*link)->key != key) link = &(*link)->next;
        return link;
    }

    void Unlink(Node** link) {
        const std::unique_ptr<Node> departing(std::exchange(*link, (*link)->next));
        --count_;
    }

    int32_t bucket_count_;
    int32_t count_ = 0;
    std::unique_ptr<Node*[]> buckets_;
};

/// A map whose bucket count is fixed; for a handful of entries.
template <class Key, class Value>
class PointerHashMap : public HashChains<Key, Value> {
public:
    PointerHashMap() : PointerHashMap(17) {}
    explicit PointerHashMap(int32_t bucket_count) : HashChains<Key, Value>(bucket_count) {}

    /// True when the key was there already; its value is replaced.
    bool Insert(Key key, Value value) { return this->InsertOrReplace(key, std::move(value)); }
};

/// A map that moves to the next prime number of buckets when it is two thirds full.
template <class Key, class Value>
class GrowingHashMap : public HashChains<Key, Value> {
public:
    GrowingHashMap() : GrowingHashMap(0) {}
    explicit GrowingHashMap(int32_t expected) : HashChains<Key, Value>(PrimeFrom(int64_t(expected / kLoadFactor))) {}

    /// True when the key was there already; its value is replaced.
    bool Insert(Key key, Value value) {
        const bool full = this->Count() >= static_cast<int32_t>(this->BucketCount() * kLoadFactor);
        if (this->InsertOrReplace(key, std::move(value))) return true;
        if (full) Rehash();
        return false;
    }

private:
    static constexpr double kLoadFactor = 0.667;

    static int32_t PrimeFrom(int64_t least) {
        constexpr std::array kPrimes = {
            3,       7,       11,       23,       47,       97,        193,       383,       769,       1531,
            3067,    6143,    12281,    24571,    49157,    98299,     196613,    393209,    786433,    1572869,
            3145721, 6291449, 12582917, 25165813, 50331653, 100663291, 201326611, 402653189, 805306357, 1610612741};
        for (const int32_t prime : kPrimes) {
            if (prime >= least) return prime;
        }
        return kPrimes.back();
    }

    /// Without memory for a larger table the map goes on with longer chains.
    void Rehash() { this->MoveToTable(PrimeFrom(int64_t{this->BucketCount()} + 1)); }
};

}  // namespace oxar
