#pragma once
// Downloads of a ticket's contents file over HTTP(S). The body goes to
// "<target>.part" and is renamed over the target only when the whole body
// arrived with status 200; anything else removes the partial file and
// leaves the target as it was.
#include <QString>
#include <QUrl>

class TfrmProgress;

struct TDownloadLimits {
    qint64 MaxBytes = qint64(2) << 30;  // body size cap
    int TimeoutMs = 30000;              // with no data moving
};

// Only http and https addresses (redirects likewise). Blocks the caller
// while pending messages run; progress (may be null) gets the bar moved and
// its Cancel button shown, and a click there ends the download. False, with
// error set, on refusal, failure, cancel, a status other than 200, a body over
// the cap, or a body shorter than the length the server announced.
bool DownloadFile(const QUrl &url, const QString &targetPath, TfrmProgress *progress, QString &error,
                  const TDownloadLimits &limits = {});

// True for an absolute http or https address.
bool IsWebAddress(const QUrl &url);
