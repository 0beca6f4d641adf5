#pragma once
// An owning list of heap objects with stable addresses: other lists keep
// plain pointers to the objects while this one holds them.
#include <algorithm>
#include <cstddef>
#include <vector>

template <class T>
class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    ~TObjectList() { Clear(); }

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T *operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    T *At(int i) const { return (i >= 0 && i < Count()) ? items_[static_cast<size_t>(i)] : nullptr; }
    T *Last() const { return items_.empty() ? nullptr : items_.back(); }
    // Takes ownership; returns the new index.
    int Add(T *item)
    {
        items_.push_back(item);
        return Count() - 1;
    }
    void Insert(int index, T *item) { items_.insert(items_.begin() + index, item); }
    int IndexOf(const T *item) const
    {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }
    // Removes the entry without freeing it; the caller owns it afterwards.
    T *Extract(int index)
    {
        T *p = items_[static_cast<size_t>(index)];
        items_.erase(items_.begin() + index);
        return p;
    }
    void Delete(int index) { delete Extract(index); }
    void Clear()
    {
        for (T *p : items_)
            delete p;
        items_.clear();
    }
    typename std::vector<T *>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T *>::const_iterator end() const { return items_.end(); }

private:
    std::vector<T *> items_;
};
