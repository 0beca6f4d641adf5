#include "platform/single_instance.h"

#include "platform/ipc_channel.h"
#include "platform/paths.h"

#include <QLockFile>

TNamedMutex::TNamedMutex(const QString &name) : name_(name) {}

TNamedMutex::~TNamedMutex() { Close(); }

bool TNamedMutex::Acquire()
{
    if (lock_ && lock_->isLocked())
        return true;
    const QString dir = scrivo::ipc::SocketDir();  // the private 0700 runtime folder
    if (dir.isEmpty() || !scrivo::paths::IsPlainName(name_))
        return false;
    lock_ = std::make_unique<QLockFile>(dir + name_ + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, never its age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    lock_.reset();
    return false;
}

void TNamedMutex::Close()
{
    lock_.reset();  // unlocks and removes the lock file when held
}
