/*
 * Checks the 512-byte block that carries a path as UTF-16, and the message numbers that go with
 * it. A path is packed by Encode, wrapped by Message with a kind, and unpacked by
 * DecodeCopyDataPath, which gives no result unless the size is exactly 512. Paths too long for the
 * block come back shortened.
 */
#include <gtest/gtest.h>

#include "foundation/messages_ids.h"

namespace {

TEST(CopyDataPath, EncodesUtf16LittleEndianWithNulAndZeroFill)
{
    const TCopyDataPath b = TCopyDataPath::Encode(QStringLiteral("/tmp/ä.vpj"));
    ASSERT_EQ(b.Bytes.size(), 512u);
    EXPECT_EQ(b.Bytes[0], '/');
    EXPECT_EQ(b.Bytes[1], 0);
    EXPECT_EQ(b.Bytes[10], 0xE4);  // ä at index 5
    EXPECT_EQ(b.Bytes[11], 0x00);
    // The path has 10 characters and so takes 20 bytes; the rest must be zero.
    for (size_t i = 20; i < 512; ++i)
        ASSERT_EQ(b.Bytes[i], 0) << i;
    const COPYDATASTRUCT cds = b.Message(cdOpenFile);
    EXPECT_EQ(cds.dwData, 1u);
    EXPECT_EQ(cds.cbData, 512u);
    const auto r = DecodeCopyDataPath(&cds);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, 1u);
    EXPECT_EQ(r->Path, QStringLiteral("/tmp/ä.vpj"));
}

TEST(CopyDataPath, LongPathsAreCutTo255CharactersAndNulTerminated)
{
    // 300 characters in all. The first 255 take 510 bytes, which leaves the last two for the NUL.
    const QString path = QStringLiteral("/") + QString(299, QLatin1Char('a'));
    const TCopyDataPath b = TCopyDataPath::Encode(path);
    EXPECT_EQ(b.Bytes[510], 0);  // the NUL after 255 characters
    EXPECT_EQ(b.Bytes[511], 0);
    const COPYDATASTRUCT cds = b.Message(cdOpenFile);
    const auto r = DecodeCopyDataPath(&cds);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Path, path.left(255));

    // A surrogate pair is never split at the cut.
    const QString emoji = QString(254, QLatin1Char('b')) + QString::fromUtf8("😀") + "c";
    const TCopyDataPath e = TCopyDataPath::Encode(emoji);
    const COPYDATASTRUCT ce = e.Message(cdOpenFile);
    EXPECT_EQ(DecodeCopyDataPath(&ce)->Path, QString(254, QLatin1Char('b')));
}

TEST(CopyDataPath, ReceiverDropsPayloadsOfAnotherSizeAndStopsAtLimits)
{
    TCopyDataPath b = TCopyDataPath::Encode(QStringLiteral("abc"));
    COPYDATASTRUCT cds = b.Message(cdOpenFile);
    for (uint32_t size : {0u, 2u, 511u, 513u, 1024u}) {
        cds.cbData = size;
        EXPECT_FALSE(DecodeCopyDataPath(&cds)) << size;
    }
    EXPECT_FALSE(DecodeCopyDataPath(nullptr));

    // A buffer without any NUL: at most 255 characters are read.
    std::array<uint8_t, 512> full;
    // The block has room for 256 units, yet the last one is not read.
    full.fill('x');
    COPYDATASTRUCT raw;
    raw.dwData = cdPrintStarted;
    raw.cbData = 512;
    raw.lpData = full.data();
    const auto r = DecodeCopyDataPath(&raw);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, 3u);
    EXPECT_EQ(r->Path.size(), 255);

    // Never beyond the given length, even without a NUL in it.
    const uint8_t small[4] = {'h', 0, 'i', 0};
    EXPECT_EQ(TCopyDataPath::Decode(small, 4), QStringLiteral("hi"));
    // Three bytes hold one whole unit; the odd byte is ignored.
    EXPECT_EQ(TCopyDataPath::Decode(small, 3), QStringLiteral("h"));
}

TEST(MessageIds, NumbersSharedWithThePeers)
{
    EXPECT_EQ(WM_MEDIA_TICK, 1124u);
    EXPECT_EQ(WM_PLAYER_CLOSED, 1127u);
    EXPECT_EQ(WM_UPDATE_ACCEPTED, 1134u);
    EXPECT_EQ(WM_SERVERLIST_READY, 1137u);
    // Device 0 has a number of its own. Devices 1 to 9 follow 1138 plus the device, and 10 is out
    // of range and gives 0.
    EXPECT_EQ(DevicePenMessage(0), 1150u);
    EXPECT_EQ(DevicePenMessage(1), 1139u);
    EXPECT_EQ(DevicePenMessage(9), 1147u);
    EXPECT_EQ(DevicePenMessage(10), 0u);
    EXPECT_EQ(WM_DEVICE_BUSY_ON, 1151u);
    EXPECT_EQ(WM_DEVICE_BUSY_ON_ALT, 1153u);
    EXPECT_EQ(WM_DEVICE_GESTURE_POINT, 1154u);
    EXPECT_EQ(WM_DEVICE_BUSY_OFF, 1155u);
    EXPECT_EQ(WM_DEVICE_BUSY_OFF_ALT, 1157u);
    EXPECT_EQ(WM_BOARD_WINDOW, 2024u);
    EXPECT_EQ(WM_DESKMODE_CLOSED, 2026u);
}

}  // namespace
