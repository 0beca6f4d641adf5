#pragma once
// An owning list of heap objects with stable addresses: other lists keep
// plain pointers to the objects while this one holds them.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;
    TObjectList(TObjectList &&) noexcept = default;
    TObjectList &operator=(TObjectList &&) noexcept = default;
    ~TObjectList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T *operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }
    T *At(int i) const { return (i >= 0 && i < Count()) ? items_[static_cast<size_t>(i)].get() : nullptr; }
    T *Last() const { return items_.empty() ? nullptr : items_.back().get(); }
    // Takes ownership; returns the new index.
    int Add(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    // Takes ownership of a freshly made object; returns the new index.
    int Add(T *item) { return Add(std::unique_ptr<T>(item)); }
    void Insert(int index, std::unique_ptr<T> item) { items_.insert(items_.begin() + index, std::move(item)); }
    void Insert(int index, T *item) { Insert(index, std::unique_ptr<T>(item)); }
    int IndexOf(const T *item) const
    {
        auto it = std::find_if(items_.begin(), items_.end(), [item](const auto &p) { return p.get() == item; });
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }
    // Removes the entry and hands it to the caller.
    std::unique_ptr<T> Extract(int index)
    {
        std::unique_ptr<T> p = std::move(items_[static_cast<size_t>(index)]);
        items_.erase(items_.begin() + index);
        return p;
    }
    void Delete(int index) { Extract(index); }
    void Clear() { items_.clear(); }

    // Iterates the objects as plain pointers.
    class const_iterator {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base it) : it_(it) {}
        T *operator*() const { return it_->get(); }
        const_iterator &operator++()
        {
            ++it_;
            return *this;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        Base it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    std::vector<std::unique_ptr<T>> items_;
};
