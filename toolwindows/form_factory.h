#pragma once
// Creates a singleton form, stores it in its global reference and traces it.
#include <QByteArray>

#include "platform/trace.h"

template <class T>
T *CreateForm(T *&ref)
{
    ref = new T();
    if (scrivo::TraceEnabled())
        scrivo::Trace(("form created: " + ref->ClassName().toUtf8()).constData());
    return ref;
}
