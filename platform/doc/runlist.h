// A contiguous list of trivially copyable items that keeps its first item
// inline. Most paragraphs have one attribute run; this saves an allocation
// for each of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace doc {

// While no heap block exists, the items sit in inline_. The first growth moves them to a malloc'd
// block, and that block stays in use, even after clear, until the destructor or a move assignment
// frees it. Every copy goes through memcpy or memmove, which is why T must be trivially copyable.
template <class T>
class InlineList {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied bytewise");

public:
    using value_type = T;
    using iterator = T *;
    using const_iterator = const T *;

    InlineList() = default;
    InlineList(std::initializer_list<T> l) { assign(l.begin(), l.size()); }
    InlineList(const InlineList &o) { assign(o.data(), o.size()); }
    // The moved-from list keeps no block and has size 0, so its destructor frees nothing.
    InlineList(InlineList &&o) noexcept { take(o); }
    ~InlineList() { release(); }
    InlineList &operator=(const InlineList &o) {
        if (this != &o) assign(o.data(), o.size());
        return *this;
    }
    InlineList &operator=(InlineList &&o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    InlineList &operator=(std::initializer_list<T> l) {
        assign(l.begin(), l.size());
        return *this;
    }

    // Once a heap block exists it is always the storage, even when size_ is 0 or 1.
    T *data() { return heap_ ? heap_ : &inline_; }
    const T *data() const { return heap_ ? heap_ : &inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T *begin() { return data(); }
    T *end() { return data() + size_; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + size_; }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }
    T &front() { return data()[0]; }
    const T &front() const { return data()[0]; }
    T &back() { return data()[size_ - 1]; }
    const T &back() const { return data()[size_ - 1]; }
    // Any heap block is kept, so refilling up to the old capacity allocates nothing.
    void clear() { size_ = 0; }
    void reserve(size_t n) {
        if (n > capacity()) grow(n);
    }
    void push_back(const T &v) {
        if (size_ == capacity()) {
            const T copy = v;  // v may live in this list
            // A full inline slot grows to 4 items; after that capacity doubles, to 8, 16 and so
            // on.
            grow(std::max<size_t>(4, capacity() * 2));
            data()[size_++] = copy;
            return;
        }
        data()[size_++] = v;
    }
    bool operator==(const InlineList &o) const {
        if (size_ != o.size_) return false;
        for (size_t i = 0; i < size_; ++i)
            if (!(data()[i] == o.data()[i])) return false;
        return true;
    }

private:
    // Without a heap block the inline slot gives room for exactly one item.
    size_t capacity() const { return heap_ ? cap_ : 1; }
    void assign(const T *src, size_t n) {
        // grow copies the current items into the new block first; memmove then overwrites them
        // with src, so assigning works the same from inline or heap storage.
        if (n > capacity()) grow(n);
        if (n) std::memmove(static_cast<void *>(data()), src, n * sizeof(T));
        size_ = uint32_t(n);
    }
    // Allocation failure throws before any state changes, so the list keeps its old items.
    void grow(size_t n) {
        T *p = static_cast<T *>(std::malloc(n * sizeof(T)));
        if (!p) throw std::bad_alloc();
        if (size_) std::memcpy(static_cast<void *>(p), data(), size_ * sizeof(T));
        std::free(heap_);
        heap_ = p;
        cap_ = uint32_t(n);
    }
    void release() {
        std::free(heap_);
        heap_ = nullptr;
        cap_ = 0;
        size_ = 0;
    }
    // Takes over the heap block and copies the inline item, then empties the source.
    void take(InlineList &o) {
        heap_ = o.heap_;
        cap_ = o.cap_;
        size_ = o.size_;
        inline_ = o.inline_;
        o.heap_ = nullptr;
        o.cap_ = 0;
        o.size_ = 0;
    }

    T *heap_ = nullptr;
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
    // Holds the single item while heap_ is null; it is value-initialised, so an empty list still
    // has a valid object here.
    T inline_{};
};

}  // namespace doc
