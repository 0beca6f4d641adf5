/*
 * Answers questions about recording, namely the picture size of a profile, whether that profile
 * suits the selected camera, and how long a recording runs, using short-lived TVideoCap objects
 * for the last two.
 */
#include <QFileInfo>
#include <QMessageBox>

#include "foundation/capture.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "foundation/types.h"
#include "platform/media/prx_profile.h"

void GetProfileVideoSize(const QString &profileFileName, int &width, int &height)
{
    const auto profile = scrivo::media::LoadPrxProfile(profileFileName);
    // Without a profile that has video, width and height keep the caller's values, so set them
    // beforehand.
    if (!profile || !profile->HasVideo)
        return;
    width = profile->VideoWidth;
    height = profile->VideoHeight;
}

// The result is a key in the Messages texts; 0 means camera and profile agree.
int DVProfileProblem(bool isDV, const QString &profileName)
{
    const bool dvProfile = profileName.contains(QLatin1String("DV"), Qt::CaseSensitive);
    if (isDV && !dvProfile)
        return 166;
    if (!isDV && dvProfile)
        return 167;
    return 0;
}

bool CheckDVProfile()
{
    TVideoCap cap(0);
    cap.SetVideoDeviceIndex(Info.VideoDevice);
    const int problem = DVProfileProblem(cap.IsDV(), Info.VideoProfile);
    if (problem == 0)
        return true;
    QMessageBox::critical(nullptr, QStringLiteral("Scrivo"), LangText("Messages", problem));
    return false;
}

double GetRecordedDuration(HWND owner, int kind)
{
    if (kind != 1 && kind != 2)
        return 0;
    const QString name = kind == 1 ? QStringLiteral("$Audio.wma") : QStringLiteral("$Video.wmv");
    // A new recording is written into SaveDir; WorkDir holds one that was opened.
    for (const QString &folder : {SaveDir, WorkDir}) {
        if (!QFileInfo::exists(folder + name))
            continue;
        TVideoCap cap(owner);
        // A file that exists but does not open sends the search on to the next folder.
        if (cap.FileOpen(folder + name))
            return double(cap.Duration);
    }
    return 0;
}
