// The upload packet codec against packets written by an independent script.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "toolwindows/upload_packet.h"

using namespace scrivo::upload;

namespace {

// A missing fixture gives an empty array, which can't pass: an encoded packet is never empty, and
// the decoding test checks the size first.
QByteArray Fixture(const QString &dir, const char *name)
{
    QFile f(dir + "/" + name + ".bin");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UploadPacketWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Waits for the script to end. The result is also nonzero when python3 can't be started,
        // so the tests then fail instead of comparing nothing.
        const int rc = QProcess::execute(
            QStringLiteral("python3"),
            {QStringLiteral(SCRIVO_SOURCE_DIR "/tests/fixtures/upload_packets.py"), dir.path()});
        ASSERT_EQ(rc, 0);
    }
    QTemporaryDir dir;
};

TEST(UploadPacket, LoginPacketBytesByHand)
{
    const QByteArray p = EncodePacket(ucLogin, -2, QStringLiteral("id;\u00e9"));
    // One command byte, four bytes of value and 255 UTF-16 units of two bytes: 1 + 4 + 510 = 515.
    ASSERT_EQ(p.size(), 515);
    // Value and text are little-endian: -2 is fe ff ff ff and "i" is 69 00. The 15 bytes are the 5
    // of the header, four units and the NUL.
    EXPECT_EQ(p.left(15).toHex(' '), "03 fe ff ff ff 69 00 64 00 3b 00 e9 00 00 00");
    EXPECT_EQ(p.mid(15), QByteArray(500, '\0'));
}

TEST_F(UploadPacketWriter, SentPacketsMatchTheIndependentWriter)
{
    const struct {
        const char *Name;
        uint8_t Command;
        int32_t Value;
        QString Text;
    } cases[] = {
        {"login", ucLogin, 0, "teacher;pw"},
        {"categories", ucCategories, 0, ""},
        {"request", ucUpload, 0, "lesson.vcn;20;Fractions;Fractions"},
        {"filedata", ucFileData, 1234567, "lesson.vcn"},
        {"long", ucUpload, 0, QString(300, 'x')},  // cut to 254 units and a NUL
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodePacket(c.Command, c.Value, c.Text).toHex(), Fixture(dir.path(), c.Name).toHex()) << c.Name;
}

TEST_F(UploadPacketWriter, ReceivedPacketsDecodeFieldByField)
{
    // 200 is no known command and doesn't fit a signed byte; it must come through as it is, not
    // negative or refused. The value, by contrast, is signed.
    const struct {
        const char *Name;
        int Command;
        int Value;
        QString Text;
    } cases[] = {
        {"accepted", 4, -7, QStringLiteral("Ms Smith \u00e9") + QString::fromUcs4(U"\U0001F600")},
        {"item", 7, 99, "20;Art"},
        {"full", 7, 0, QString(255, QChar(0xe9))},  // no NUL: all 255 units
        {"unknown", 200, 1, "junk"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = Fixture(dir.path(), c.Name);
        // DecodePacket gets a bare pointer and no length, so a short fixture has to stop the test
        // here.
        ASSERT_EQ(bytes.size(), PacketSize) << c.Name;
        const TUploadPacket p = DecodePacket(bytes.constData());
        EXPECT_EQ(p.Command, c.Command) << c.Name;
        EXPECT_EQ(p.Value, c.Value) << c.Name;
        EXPECT_EQ(p.Text, c.Text) << c.Name;
    }
}

TEST(UploadPacket, LongTextsAreCutWithoutSplittingACharacter)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    // The face takes two units. After 253 letters only its first half would fit into 254, so it is
    // dropped whole; after 252 it fits exactly and only the "b" goes.
    const struct {
        QString Text;
        QString Sent;
    } cases[] = {
        {QString(254, 'a'), QString(254, 'a')},
        {QString(255, 'a'), QString(254, 'a')},
        {QString(253, 'a') + face, QString(253, 'a')},  // the pair would straddle the limit
        {QString(252, 'a') + face + "b", QString(252, 'a') + face},
    };
    for (const auto &c : cases) {
        const QByteArray p = EncodePacket(ucUpload, 0, c.Text);
        // The 255th unit stays NUL even for the longest text.
        EXPECT_EQ(p.mid(TextOffset + 2 * 254, 2), QByteArray(2, '\0'));
        EXPECT_EQ(DecodePacket(p.constData()).Text, c.Sent);
    }
}

}  // namespace
