#pragma once
// A printed multi-page TIFF, opened read-only for one operation. The page
// count and every page's size are checked on opening, before any page is
// decoded; the file is closed when the object goes.
#include <QImage>
#include <QString>
#include <cstdio>
#include <memory>

class TTiffPages {
public:
    static constexpr int MaxPages = 500;
    static constexpr long long MaxPagePixels = 100'000'000;

    TTiffPages();
    ~TTiffPages();
    TTiffPages(const TTiffPages &) = delete;
    TTiffPages &operator=(const TTiffPages &) = delete;

    // Opens the file and checks it: a TIFF by its contents, 1..MaxPages
    // pages, each of at most MaxPagePixels. False with Error() set otherwise.
    bool Open(const QString &path);
    void Close();
    int Count() const { return count_; }
    // Page index decoded into a 32-bit image; a null image (and Error()) when
    // it cannot be read.
    QImage Page(int index);
    QString Error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    int count_ = 0;
    QString error_;
};
