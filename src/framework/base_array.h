#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

#include "oxar/com/types.h"

namespace oxar {

namespace detail {

/// Blocks on the process heap; null when one cannot be had.
void* AllocateArrayBlock(size_t bytes);
void FreeArrayBlock(void* block);

}  // namespace detail

/// The component's growable array. It grows by half, and gives memory back only with a wide margin, so that adding
/// and removing in turn does not reallocate. A change that needs a block and cannot get it answers false.
///
/// Elements may be owners such as `ComPtr`. They are destroyed only after they have left the array, so an object's
/// destructor that calls back finds the array in order.
template <class T>
class BaseArray {
public:
    BaseArray() {
        if (!MoveToBlock(kFirstBlockBytes)) throw std::bad_alloc();
    }
    BaseArray(std::initializer_list<T> elements) : BaseArray() {
        for (const T& element : elements) {
            if (!Add(element)) throw std::bad_alloc();
        }
    }
    /// Works in the caller's uninitialised buffer, and throws a message where it would have to leave it.
    explicit BaseArray(std::span<T> buffer)
        : data_(buffer.data()), capacity_(static_cast<int32_t>(buffer.size())), owns_(false) {}
    BaseArray(const BaseArray& other) {
        if (other.capacity_ > 0 && !MoveToBlock(Bytes(other.capacity_))) throw std::bad_alloc();
        std::uninitialized_copy(other.begin(), other.end(), data_);
        count_ = other.count_;
    }
    BaseArray(BaseArray&& other) noexcept { Swap(other); }
    BaseArray& operator=(BaseArray other) noexcept {
        Swap(other);
        return *this;
    }
    ~BaseArray() {
        std::destroy(begin(), end());
        if (owns_) detail::FreeArrayBlock(data_);
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    bool HasIndex(int32_t index) const { return index >= 0 && index < count_; }

    T& operator[](int32_t index) { return data_[index]; }
    const T& operator[](int32_t index) const { return data_[index]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

    /// The index of the first element that `matches`, or -1.
    template <class Predicate>
    int32_t FindIndex(Predicate matches) const {
        const T* found = std::find_if(begin(), end(), matches);
        return found == end() ? -1 : static_cast<int32_t>(found - begin());
    }

    bool Add(T element) { return InsertAt(std::move(element), count_); }

    /// An index that is negative or past the end appends.
    bool InsertAt(T element, int32_t index) {
        if (count_ == 0) return SetSingle(std::move(element));
        if (count_ == capacity_) {
            if (!owns_) throw "You do not own the buffer!";
            if (!MoveToBlock(std::max(Bytes((int64_t{capacity_} * 3 + 3) / 2), kFirstBlockBytes))) return false;
        }
        if (!HasIndex(index)) index = count_;
        std::construct_at(end(), std::move(element));
        ++count_;
        std::rotate(begin() + index, end() - 1, end());
        return true;
    }

    /// Makes the array hold this element alone.
    bool SetSingle(T element) {
        while (count_ > 0) TakeAt(count_ - 1);
        if (capacity_ < 1) {
            if (!owns_) throw "Reserved is less than elements";
            if (!MoveToBlock(kFirstBlockBytes)) return false;
        }
        std::construct_at(data_, std::move(element));
        count_ = 1;
        return true;
    }

    /// Removes `count` elements from `index` on. A negative index means the last element, and a range that would run
    /// past the end is moved back.
    bool RemoveAt(int32_t count, int32_t index) {
        count = std::clamp(count, 0, count_);
        index = std::min(index < 0 ? count_ - 1 : index, count_ - count);
        for (; count > 0 && HasIndex(index); --count) TakeAt(index);
        const bool keeps_block = Bytes(count_) + kPageBytes >= Bytes(capacity_) || int64_t{count_} * 3 / 2 >= capacity_;
        return !owns_ || keeps_block || MoveToBlock(RoundedBytes(count_));
    }

    /// Replaces the element at `index`, and fits the block to one and a half times the count.
    bool InsertAtExactFit(T element, int32_t index) {
        if (!owns_) throw "You do not own the buffer and it is an exact fit!";
        if (count_ == 0) return SetSingle(std::move(element));
        const size_t bytes = std::max(Bytes(int64_t{count_} * 3 / 2), kFirstBlockBytes);
        if (!HasIndex(index) || (Elements(bytes) != capacity_ && !MoveToBlock(bytes))) return false;
        std::swap(data_[index], element);
        return true;
    }

    /// Empties the array and gives it a fresh block for `expected` elements.
    bool Reset(int32_t expected) {
        ReleaseAndClear();
        return MoveToBlock(RoundedBytes(std::max(expected, 0)));
    }

    /// Empties the array, first element first, and leaves it without a block.
    void ReleaseAndClear() { const BaseArray departing(std::move(*this)); }

private:
    static constexpr size_t kFirstBlockBytes = std::max<size_t>(64, sizeof(T));
    static constexpr size_t kPageBytes = 1024;

    static size_t Bytes(int64_t elements) { return static_cast<size_t>(elements) * sizeof(T); }
    static int32_t Elements(size_t bytes) { return static_cast<int32_t>(bytes / sizeof(T)); }

    /// Room for one more than `elements`, in whole small blocks or whole pages.
    static size_t RoundedBytes(int32_t elements) {
        const size_t unit = Bytes(elements) <= kPageBytes ? kFirstBlockBytes : kPageBytes;
        return (Bytes(int64_t{elements} + 1) + unit - 1) / unit * unit;
    }

    bool MoveToBlock(size_t bytes) {
        T* block = static_cast<T*>(detail::AllocateArrayBlock(bytes));
        if (!block) return false;
        std::uninitialized_move(begin(), end(), block);
        std::destroy(begin(), end());
        detail::FreeArrayBlock(std::exchange(data_, block));
        capacity_ = Elements(bytes);
        return true;
    }

    T TakeAt(int32_t index) {
        T element = std::move(data_[index]);
        std::move(begin() + index + 1, end(), begin() + index);
        std::destroy_at(data_ + --count_);
        return element;
    }

    void Swap(BaseArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
        std::swap(capacity_, other.capacity_);
        std::swap(owns_, other.owns_);
    }

    T* data_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    bool owns_ = true;
};

}  // namespace oxar
