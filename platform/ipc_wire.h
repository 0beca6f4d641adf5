#pragma once
// Frames of the local message sockets. Every frame is a 32-bit little-endian
// body length followed by the body; all numbers are little-endian.
//   request body: kind u8, target u32, msg u32, wParam u64, lParam i64, payload
//   reply body:   result i64, payload
// Payloads: WM_COPYDATA (send only): dwData u64 + the cbData bytes;
// find: class and title as u32 length + UTF-8 each; query class name reply:
// the name in UTF-8. Anything else carries no payload.
#include <QByteArray>
#include <QString>

#include "platform/messages.h"

namespace scrivo::ipc {

enum class Kind : quint8 { Post = 1, Send = 2, Find = 3, Query = 4 };

// Query codes (carried in msg of a Query request).
enum : UINT { QueryIsWindow = 1, QueryIsVisible = 2, QueryClassName = 3, QueryForeground = 4 };

struct Request {
    Kind kind = Kind::Post;
    quint32 target = 0;  // local id of the window in the receiving process
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QByteArray payload;
};

struct Reply {
    LRESULT result = 0;
    QByteArray payload;
};

constexpr int RequestHeaderBytes = 1 + 4 + 4 + 8 + 8;
constexpr int MaxRequestBody = RequestHeaderBytes + 8 + CopyDataMaxBytes;
constexpr int MaxReplyBody = 8 + 4096;

// Frame of a request or reply (length prefix + body).
QByteArray EncodeRequest(const Request &r);
QByteArray EncodeReply(const Reply &r);
// False for a body that is not a well-formed request (unknown kind, payload
// not fitting the kind or the message, sizes out of range).
bool DecodeRequest(const QByteArray &body, Request &r);
bool DecodeReply(const QByteArray &body, Reply &r);

// Takes one whole frame off the front of buf: 1 and the body when there is
// one, 0 when more bytes are needed, -1 when the length is out of [minBody, maxBody].
int TakeFrame(QByteArray &buf, QByteArray &body, int minBody, int maxBody);

QByteArray EncodeFind(const QString &className, const QString &title);
bool DecodeFind(const QByteArray &payload, QString &className, QString &title);

}  // namespace scrivo::ipc
