// Owners of C handles and of the top-level forms.
#include <QStringList>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/form.h"
#include "platform/form_owner.h"
#include "platform/handles.h"

namespace {

// F_GETFD fails on a number that is not open. The system reuses freed numbers, so ask right after
// the expected close, before anything else is opened.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Handles, DescriptorIsClosedOnceByItsLastOwner)
{
    scrivo::TPipe pipe = scrivo::MakePipe();
    ASSERT_TRUE(pipe.Read && pipe.Write);
    const int fd = pipe.Read.Get();
    // With close-on-exec set, programs started later do not inherit the pipe.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    {
        // The move empties the source without closing anything. The descriptor closes when moved
        // leaves this block.
        scrivo::TFd moved = std::move(pipe.Read);
        EXPECT_FALSE(pipe.Read.Valid());
        EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));

    const int w = pipe.Write.Get();
    // Release gives the number up without closing it, so the test has to close it by hand at the
    // end.
    const int released = pipe.Write.Release();
    EXPECT_EQ(released, w);
    pipe.Write.Reset();  // holds nothing: closes nothing
    EXPECT_TRUE(IsOpen(w));
    ::close(w);
}

TEST(Handles, FolderStreamTakesItsDescriptorAndListsEntries)
{
    scrivo::TDirStream bad(scrivo::TFd(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    EXPECT_FALSE(bad.Valid());  // not a folder; the descriptor was still closed

    // The raw number is kept for the check after the block. The stream owns the descriptor from
    // its construction on.
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<std::string> names;
    {
        scrivo::TDirStream d{scrivo::TFd(fd)};
        ASSERT_TRUE(d.Valid());
        EXPECT_EQ(d.Fd(), fd);
        for (std::string n; d.Next(n);)
            names.push_back(n);
    }
    EXPECT_FALSE(IsOpen(fd));
    // The ".." entry is passed on as well, so a caller that walks folders has to skip it.
    EXPECT_NE(std::find(names.begin(), names.end(), ".."), names.end());
}

// A form that notes its destruction.
class TNotedForm : public TForm {
public:
    // The log is held by reference and written in the destructor, so it must outlive the form. The
    // test below declares it before the owner for that reason.
    TNotedForm(QString name, QStringList &log) : TForm(name), name_(std::move(name)), log_(log) {}
    ~TNotedForm() override { log_ << name_; }

private:
    QString name_;
    QStringList &log_;
};

TEST(FormOwner, DestroysInReverseOrderAndClearsTheGlobalPointers)
{
    QStringList log;
    TFormOwner owner;
    TNotedForm *a = nullptr, *b = nullptr, *c = nullptr;
    // Adopt takes the form and also sets the given pointer, which the owner later resets to null
    // when it destroys that form.
    owner.Adopt(std::make_unique<TNotedForm>("a", log), a);
    owner.Adopt(std::make_unique<TNotedForm>("b", log), b);
    owner.Adopt(std::make_unique<TNotedForm>("c", log), c);
    ASSERT_TRUE(a && b && c);

    owner.Destroy(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(log, QStringList{"b"});
    owner.Destroy(b);  // nothing of ours: no effect
    EXPECT_EQ(owner.Count(), 2);

    owner.DestroyAll();
    // "b" was destroyed on its own earlier. The remaining two go in reverse order of adoption, c
    // before a.
    EXPECT_EQ(log, QStringList({"b", "c", "a"}));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(owner.Count(), 0);
}

}  // namespace
