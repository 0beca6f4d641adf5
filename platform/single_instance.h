#pragma once
// A named mutex that lives as long as its owner process: the first process
// to create a name owns it; later ones learn that it already exists.
#include <QString>
#include <memory>

class QLockFile;

class TNamedMutex {
public:
    explicit TNamedMutex(const QString &name);
    ~TNamedMutex();
    // True when this process created (and now owns) the mutex; false when
    // another live process holds it or the mutex cannot be made.
    bool Acquire();
    void Close();

private:
    QString name_;
    std::unique_ptr<QLockFile> lock_;
};
