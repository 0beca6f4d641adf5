#pragma once
// Creates a singleton form, hands it to the form owner, which points its
// global reference at it, and traces it.
#include <QByteArray>
#include <memory>

#include "platform/form_owner.h"
#include "platform/trace.h"

template <class T>
T *CreateForm(T *&ref)
{
    T *form = TFormOwner::Instance().Adopt(std::make_unique<T>(), ref);
    scrivo::Trace("form created", form->ClassName());  // the start-up order is read from these lines
    return form;
}

// Destroys one form made by CreateForm; its global reference becomes nullptr.
template <class T>
void DestroyForm(T *&ref)
{
    if (ref)
        TFormOwner::Instance().Destroy(ref);
    ref = nullptr;
}
