/*
 * Fetches one web file into a partial file and then moves it into place, making an asynchronous
 * network reply look like a blocking call. DownloadFile runs a local event loop in which the
 * reply's signals feed a TTransfer, which counts and writes the body and keeps the first failure.
 * After the loop, Check turns the final state into an error text, and an empty text lets Finish
 * put the partial file in the target's place.
 */
#include "player/shell/ticket_download.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "platform/trace.h"
#include "player/shell/player_progress.h"

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

constexpr int MaxRedirects = 5;

// One running download and what went wrong with it.
struct TTransfer {
    QNetworkReply *Reply = nullptr;
    QFile *Part = nullptr;
    TfrmProgress *Progress = nullptr;
    qint64 Received = 0;
    qint64 Limit = 0;
    QString Failure;

    // Keeps the first reason, since abort makes the reply report a cancelled operation that would
    // hide the real cause. abort also emits finished, which ends the loop.
    void Fail(const QString &why)
    {
        if (Failure.isEmpty())
            Failure = why;
        Reply->abort();
    }
    // Refuses an oversized body from its announced length; OnReadyRead still counts, because the
    // length may be absent or wrong.
    void OnMetaData()
    {
        const QVariant len = Reply->header(QNetworkRequest::ContentLengthHeader);
        if (len.isValid() && len.toLongLong() > Limit)
            Fail(QStringLiteral("the file is larger than %1 bytes").arg(Limit));
    }
    void OnReadyRead()
    {
        const QByteArray data = Reply->readAll();
        Received += data.size();
        // Tested before the write, so the partial file does not grow past Limit; a body of exactly
        // Limit bytes passes.
        if (Received > Limit)
            return Fail(QStringLiteral("the file is larger than %1 bytes").arg(Limit));
        if (Part->write(data) != data.size())
            Fail(QStringLiteral("cannot write %1").arg(Part->fileName()));
        // The bar takes int, and the default limit of 2147483648 is one more than INT_MAX, hence
        // the clamp.
        if (Progress)
            Progress->ProgressBar->setValue(int(std::min<qint64>(Received, INT_MAX)));
    }
    void OnProgress(qint64, qint64 total)
    {
        // Qt gives a total of -1 while the length is unknown, and the maximum then stays as it is.
        if (Progress && total > 0)
            Progress->ProgressBar->setMaximum(int(std::min<qint64>(total, INT_MAX)));
    }
    // The reason the finished reply is not a whole file, or empty.
    QString Check() const
    {
        if (!Failure.isEmpty())
            return Failure;
        if (Reply->error() != QNetworkReply::NoError)
            return Reply->errorString();
        const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200)
            return QStringLiteral("the server answered %1").arg(status);
        if (!IsWebAddress(Reply->url()))
            return QStringLiteral("redirected to %1").arg(Reply->url().toString());
        const QVariant len = Reply->header(QNetworkRequest::ContentLengthHeader);
        if (len.isValid() && len.toLongLong() != Received)
            return QStringLiteral("the download ended after %1 of %2 bytes").arg(Received).arg(len.toLongLong());
        return {};
    }
};

bool Finish(QFile &part, const QString &targetPath, QString &error)
{
    // Flushing brings a late write error, such as a full disk, to light before the target is
    // touched.
    if (!part.flush()) {
        error = QStringLiteral("cannot write %1").arg(part.fileName());
        return false;
    }
    part.close();
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(targetPath);
    if (!QFile::rename(part.fileName(), targetPath)) {
        error = QStringLiteral("cannot rename %1").arg(part.fileName());
        return false;
    }
    return true;
}

}  // namespace

bool DownloadFile(const QUrl &url, const QString &targetPath, TfrmProgress *progress, QString &error,
                  const TDownloadLimits &limits)
{
    if (!IsWebAddress(url)) {
        error = QStringLiteral("not a web address: %1").arg(url.toString());
        return false;
    }
    QFile part(targetPath + QStringLiteral(".part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = QStringLiteral("cannot create %1").arg(part.fileName());
        return false;
    }
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setTransferTimeout(limits.TimeoutMs);
    // Redirects from https to http are refused, and a chain longer than MaxRedirects ends as a
    // reply error that Check reports.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(MaxRedirects);
    QPointer<TfrmProgress> bar(progress);
    if (bar) {
        bar->ProgressBar->setRange(0, 0);
        bar->ProgressBar->setValue(0);
        bar->btnCancel->show();
    }
    TTransfer t;
    t.Reply = nam.get(req);
    t.Part = &part;
    t.Progress = progress;
    t.Limit = limits.MaxBytes;
    // loop is the context object of the connections below. Declared after t, it is destroyed
    // first, which disconnects the lambdas before t goes.
    QEventLoop loop;
    QObject::connect(t.Reply, &QNetworkReply::metaDataChanged, &loop, [&t] { t.OnMetaData(); });
    QObject::connect(t.Reply, &QIODevice::readyRead, &loop, [&t] { t.OnReadyRead(); });
    QObject::connect(t.Reply, &QNetworkReply::downloadProgress, &loop,
                     [&t](qint64 r, qint64 n) { t.OnProgress(r, n); });
    QObject::connect(t.Reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (bar)
        QObject::connect(bar, &TfrmProgress::Cancelled, &loop, [&t] { t.Fail(QStringLiteral("cancelled")); });
    // A quit sent before exec would be lost and the loop would then wait on, so a reply already
    // finished skips it.
    if (!t.Reply->isFinished())
        loop.exec();
    // Takes in body bytes still buffered when the reply finished, before Check compares the
    // lengths.
    if (t.Failure.isEmpty() && t.Reply->bytesAvailable() > 0)
        t.OnReadyRead();
    if (bar)
        bar->btnCancel->hide();
    error = t.Check();
    const bool ok = error.isEmpty() && Finish(part, targetPath, error);
    // Covers a failed transfer as well as a failed flush or rename.
    if (!ok) {
        part.close();
        part.remove();
        scrivo::Trace("download", QStringLiteral("%1: %2").arg(url.toString(), error));
    }
    return ok;
}
