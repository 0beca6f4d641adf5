#pragma once
// The one owner of the programs' top-level forms. It keeps them in order of
// creation and destroys them in reverse order; each form's global pointer is a
// plain view that the owner sets at adoption and clears before the form goes.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

class TForm;

class TFormOwner {
public:
    // The owner of this process's forms.
    static TFormOwner &Instance();

    TFormOwner() = default;
    TFormOwner(const TFormOwner &) = delete;
    TFormOwner &operator=(const TFormOwner &) = delete;
    ~TFormOwner();

    // Takes the form and points ref at it; ref is cleared when the form is destroyed.
    template <class T>
    T *Adopt(std::unique_ptr<T> form, T *&ref)
    {
        T *p = form.get();
        ref = p;
        AdoptForm(std::move(form), [&ref, p] {
            if (ref == p)
                ref = nullptr;
        });
        return p;
    }
    // Destroys one form of ours (nothing when it is not ours) and clears its pointer.
    void Destroy(const TForm *form);
    // Destroys every form, the last created first.
    void DestroyAll();
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::unique_ptr<TForm> Form;
        std::function<void()> ClearRef;  // clears the form's global pointer
    };
    void AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearRef);
    std::vector<Entry> entries_;
};
