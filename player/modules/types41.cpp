/*
 * Fills the per-user lists of the two earlier formats from their record files. LoadRecordFiles41
 * picks the storage types and the number of users, ReadForUsers goes through the users for one
 * kind of file, and ReadRecords turns one file's records into list objects. A failure for the main
 * user ends the whole load with the error text set at that point.
 */
#include "player/modules/types41.h"

#include <QFile>
#include <QFileInfo>

namespace player {

namespace {

// Every record of the stream S read from path, as objects O, appended to list.
template <class S, class O>
bool ReadRecords(const QString &path, std::vector<O> &list)
{
    S s;
    if (!s.LoadRecFromFile(QFile::encodeName(path).toStdString()))
        return false;
    const int count = s.RecCount();
    // Records are appended to what the list already holds, so loading twice into the same lists
    // without clearing them would duplicate every record.
    list.reserve(list.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        // Constructs O from the current record, which is where the player's own marks get their
        // starting values; GoNext must follow the copy or the first record would be lost.
        list.emplace_back(s.Held());
        s.GoNext();
    }
    return true;
}

template <class S, class O>
bool ReadForUsers(const QString &workDir, const char *baseName, int users, TUsers41 &lists,
                  std::vector<O> TUserLists41::*member, QString &error)
{
    for (int u = 0; u < users; ++u) {
        const QString path = workDir + UserFileName41(baseName, u);
        // Only additional users may lack a file. The main user's missing file goes on to
        // ReadRecords, so that it is reported as an error.
        if (u > 0 && !QFileInfo::exists(path))
            continue;
        // A failed read of an additional user's file is passed over; ReadRecords fails before it
        // touches the list, so that list stays as it was.
        if (!ReadRecords<S>(path, lists[size_t(u)].*member) && u == 0) {
            error = QStringLiteral("Cannot open file \"%1\".").arg(path);
            return false;
        }
    }
    return true;
}

}  // namespace

QString UserFileName41(const char *baseName, int user)
{
    const QString base = QString::fromLatin1(baseName);
    if (user <= 0)
        return base + QStringLiteral(".evt");
    return base + QStringLiteral("_User%1.evt").arg(user);
}

bool LoadRecordFiles41(const QString &workDir, TRecordLayout41 layout, TUsers41 &users, QString &error)
{
    const bool full = layout == TRecordLayout41::v41181;
    // For the older layout only index 0 is filled, and entries 1 to 3 of users are left untouched.
    const int n = full ? UserCount41 : 1;
    const bool mainRead = full
        ? ReadForUsers<TDrawStorage>(workDir, "MainEvt", n, users, &TUserLists41::DrawObjList, error)
        : ReadForUsers<TDrawStorage411710>(workDir, "MainEvt", n, users, &TUserLists41::DrawObjList, error);
    if (!mainRead)
        return false;
    const bool detailsRead = full
        ? ReadForUsers<TRecDetailStorage>(workDir, "RecDetail", n, users, &TUserLists41::RecDetailList, error)
        : ReadForUsers<TRecDetailStorage411710>(workDir, "RecDetail", n, users, &TUserLists41::RecDetailList, error);
    // Headers, points and recorded points use the same storage types in both layouts. The chain
    // stops at the first failure, so error names that file.
    return detailsRead
        && ReadForUsers<TRecHeaderStorage>(workDir, "RecHeader", n, users, &TUserLists41::RecHeaderList, error)
        && ReadForUsers<TPtsStorage>(workDir, "Pts", n, users, &TUserLists41::PointsList, error)
        && ReadForUsers<TRecPtsStorage>(workDir, "RecPts", n, users, &TUserLists41::RecPointsList, error);
}

}  // namespace player
