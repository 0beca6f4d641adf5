/*
 * Holds the forms in order of adoption and destroys them singly or from the back. In each path an
 * entry leaves the list and its global pointer is cleared before the form's destructor runs.
 */
#include "platform/form_owner.h"

#include "platform/form.h"

#include <QCoreApplication>

TFormOwner &TFormOwner::Instance()
{
    static TFormOwner owner;
    return owner;
}

TFormOwner::~TFormOwner()
{
    // Widgets cannot outlive the application object: after it, what is left
    // is only forgotten.
    if (QCoreApplication::instance()) {
        DestroyAll();
        return;
    }
    for (Entry &e : entries_) {
        // release leaks the widget on purpose, as its destructor must not run without an
        // application object.
        e.ClearRef();
        (void)e.Form.release();
    }
}

void TFormOwner::AdoptForm(std::unique_ptr<TForm> form, std::function<void()> clearRef)
{
    entries_.push_back({std::move(form), std::move(clearRef)});
}

void TFormOwner::Destroy(const TForm *form)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->Form.get() != form)
            continue;
        Entry e = std::move(*it);
        entries_.erase(it);
        e.ClearRef();
        return;  // e's form is destroyed here
    }
}

void TFormOwner::DestroyAll()
{
    // The list is read afresh each round, so it may change while a form is destroyed.
    while (!entries_.empty()) {
        Entry e = std::move(entries_.back());
        entries_.pop_back();
        e.ClearRef();
    }
}
