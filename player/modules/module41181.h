#pragma once
// Replay of 4.1.18.x and 4.2.x contents: the main user's time line
// (RecHeaderList) applied one header per step, each main event drawn from
// its record details and recorded pen points into NoteBmp and ViewBmp.
// The lists of three additional users are loaded and have step routines of
// their own, but no timer runs them: their drawings reach the note only
// through a move of all drawings of the main user.
//
// Names read from the files (BGName, ImageName, the note lists) pass a
// plain-name check before any file of the work folder or the cache is read
// or written; a name not found as written is looked up case-insensitively.
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "player/modules/draw41181.h"
#include "player/modules/playback_module.h"
#include "player/modules/types41.h"

namespace player {

class TModule41181 final : public TPlaybackModule {
public:
    explicit TModule41181(TPlaybackHost &host);
    ~TModule41181() override;

    uint8_t Version() const override;
    bool Load(const QString &contentsPath, QString &error) override;
    void Rewind() override { RewindContents41181(); }
    void ResetDrawnFlags(double pos) override;
    // Only the main user's time line is stepped.
    int StepStreams() const override { return 1; }
    void Step(int stream) override;
    bool StepBusy(int stream) const override;
    bool StreamHasEvents(int stream) const override;
    void Seek(bool isFromNoteList, double pos) override { JumpContents41181(isFromNoteList, pos); }
    // 1-based note number.
    void GetNoteTime(int NoteIndex, QString &Text) override { GetNoteTime41181(NoteIndex, Text); }
    // 0-based note list item.
    double GetNotePos(int NoteIndex) override
    {
        return NoteIndex < 0 || NoteIndex == INT32_MAX ? -1 : GetNotePos41181(NoteIndex + 1);
    }
    void Release() override { FreeContents41181(); }
    std::unique_ptr<TNoteListRunner> CreateNoteThumbnails(bool isListUpdate) const override;

    // --- loading (module41181_load.cpp) ---
    bool LoadContents41181(QString &error);
    void PrepareNoteImages41181();
    // Draws the events of note name made before the recording into bitmap.
    void DrawPreRecordedNote41181(QImage &bitmap, const QString &name);
    void FreeContents41181();

    // --- timed playback (module41181_play.cpp) ---
    void PlayTick41181();
    // The additional users' steps (user 1..3); nothing calls them while
    // playing.
    void PlayTick41181_User(int user);
    void PlayTick41181_User1() { PlayTick41181_User(1); }
    void PlayTick41181_User2() { PlayTick41181_User(2); }
    void PlayTick41181_User3() { PlayTick41181_User(3); }
    void StepEvent41181(const TDrawObj &event, bool live, double Pos);
    void StepEvent41181_User(int user, const TDrawObj &event, double Pos);
    void DrawAtOnce41181(const TDrawObj &event, double Pos);
    void ChangeNote41181(const TDrawObj &event);
    void OpenNote41181(const TDrawObj &event);
    void ReplayNote41181(const TDrawObj &event);
    void ApplyDelAll41181(const TDrawObj &event, bool reopen, double Pos);
    void ApplyDel41181(const TDrawObj &event);
    void ApplyMoveAll41181(const TDrawObj &event, bool reopen, double Pos);
    void DrawUndrawnDetails41181(const TDrawObj &event, double Pos);

    // --- rewind, seeks and note times (module41181_seek.cpp) ---
    void RewindContents41181();
    void JumpContents41181(bool isFromNoteList, double Pos);
    void RebuildToPosition41181();
    void DrawEventUpTo41181(const TDrawObj &event, bool live, double Pos);
    void ClearReplayMarks41181();
    void GetNoteTime41181(int NoteIndex, QString &Text);
    double GetNotePos41181(int NoteIndex);

    // --- drawing (draw41181.cpp) ---
    // A detail of user (0 the main user) on the note shown.
    void DrawDetail41181(int user, TRecDetailObj &detail, bool live);
    // True when the stroke's last point was drawn (or none is left).
    bool DrawStroke41181(int user, TRecDetailObj &detail, bool live);
    void BlitShape41181(int user);
    // Forgets every stroke in progress and the live overlay's stroke.
    void ResetStrokes41181();

    // Path of a member of the work folder (or of dir) named by the files:
    // empty when the name is not plain or no such file exists.
    static QString FindFile41181(const QString &dir, const QString &name);
    // The note image at path; a blank page of the canvas size in the note
    // colour when it does not load.
    static QImage LoadNoteImage41181(const QString &path);

    TUsers41 Users41;
    std::vector<TDrawObj> &DrawObjList;
    std::vector<TRecDetailObj> &RecDetailList;
    std::vector<TRecHeaderObj> &RecHeaderList;
    std::vector<TPoints> &PointsList;
    std::vector<TRecPoints> &RecPointsList;

    std::vector<TRecDetailObj *> RedrawList41181;
    QString CurrentNoteFile41181;
    // Index 0 the main user's, 1..3 the additional users'.
    std::array<int32_t, UserCount41> PlayIndex41{};
    std::array<bool, UserCount41> Busy41{};
    double CurrentMediaPos = 0;
    bool StrokeActive = false;
    // Counts releases: a step that let messages run goes on only when no
    // release happened meanwhile.
    uint32_t Generation41181 = 0;
    // Stroke state per user.
    std::array<TStroke41181, UserCount41> Strokes41181;

private:
    // Made once per rebuild of the note (the lists do not change meanwhile):
    // the last state up to the position of each main event, and the main
    // user's pen points of each detail in list order.
    struct TRebuildIndex41181 {
        double Pos = 0;
        std::unordered_map<int32_t, TRecDetailObj *> LastDetail;
        std::unordered_map<int32_t, std::vector<size_t>> Points;
        bool Marked = false;  // details up to the position marked drawn
    };
    TRebuildIndex41181 *rebuild_ = nullptr;
    // Fills index for Pos and puts it in use until the scope ends.
    struct TRebuildScope41181 {
        TRebuildScope41181(TModule41181 &m, TRebuildIndex41181 &index, double Pos);
        ~TRebuildScope41181() { M.rebuild_ = Outer; }
        TRebuildScope41181(const TRebuildScope41181 &) = delete;
        TRebuildScope41181 &operator=(const TRebuildScope41181 &) = delete;
        TModule41181 &M;
        TRebuildIndex41181 *Outer;
    };

    void ApplyHeader41181(const TRecHeaderObj &header, double Pos);
    void ApplyUserHeader41181(int user, const TRecHeaderObj &header, double Pos);
    void ReportFailure41181(const QString &what);
    bool failureReported_ = false;
};

}  // namespace player
