// A contiguous array that deletes near either end without moving the rest: a deletion
// moves the shorter side, so freeing a list's items one at a time from the front or the
// back costs the same per item however long the list is.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

template <class T> class TwoEndedArray {
public:
    size_t size() const { return v_.size() - head_; }
    bool empty() const { return size() == 0; }
    T* data() { return v_.data() + head_; }
    const T* data() const { return v_.data() + head_; }
    T& operator[](size_t i) { return v_[head_ + i]; }
    const T& operator[](size_t i) const { return v_[head_ + i]; }
    T* begin() { return data(); }
    T* end() { return v_.data() + v_.size(); }
    const T* begin() const { return data(); }
    const T* end() const { return v_.data() + v_.size(); }

    void push_back(const T& x) { v_.push_back(x); }
    void insert(size_t i, const T& x) {
        if (head_ > 0 && i < size() / 2) {
            --head_;
            std::move(v_.begin() + Off(1), v_.begin() + Off(1 + i), v_.begin() + Off(0));
            v_[head_ + i] = x;
        } else {
            v_.insert(v_.begin() + Off(i), x);
        }
    }
    void erase(size_t i) {
        if (i < size() / 2) {
            std::move_backward(v_.begin() + Off(0), v_.begin() + Off(i), v_.begin() + Off(i + 1));
            ++head_;
            // The gap at the front never outgrows the items: compacting costs what the
            // deletions that made the gap saved.
            if (head_ * 2 > v_.size()) Compact();
        } else {
            v_.erase(v_.begin() + Off(i));
        }
    }
    void clear() {
        v_.clear();
        head_ = 0;
    }

private:
    std::ptrdiff_t Off(size_t i) const { return static_cast<std::ptrdiff_t>(head_ + i); }
    void Compact() {
        v_.erase(v_.begin(), v_.begin() + Off(0));
        head_ = 0;
    }
    std::vector<T> v_;
    size_t head_ = 0;
};
