#pragma once
// Replay of 4.1.17.10 and 4.1.17.11 contents: one stream of record headers,
// each naming a main event whose details are drawn into NoteBmp and ViewBmp
// (strokes point by point as the media reaches them).
//
// Note numbers: a note change opens note NoteIndex - 1. The other events of
// a recording number their notes either the same way or from 0; which one
// is decided at load against the note change in force (NoteBase41), and an
// event lies on the note shown when NoteOf41 of it equals CurrNote41.
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/spline.h"
#include "player/modules/playback_module.h"
#include "player/modules/types41.h"

class TSmoothPen;

namespace player {

// The stroke being drawn (one at a time) and the bounds of the last drawing.
struct TStroke411710 {
    TStroke411710();
    ~TStroke411710();
    TStroke411710(const TStroke411710 &) = delete;
    TStroke411710 &operator=(const TStroke411710 &) = delete;

    bool StrokeActive = false;
    int32_t DetailID = 0;  // of the stroke in progress
    QPoint NoteMax, NoteMin, ViewMax, ViewMin;
    TSpline NoteSpline{TSplineForm::Player};
    TSpline ViewSpline{TSplineForm::Player};
    QPointF NoteLast, ViewLast;
    std::vector<QPointF> LightPath;  // translucent pen: note points, drawn at the up point
    std::vector<QPointF> LightViewPath;
    QPoint GPDownPos;       // brush: start of the next segment
    double BrushWidth = 0;  // of the next brush segment
    std::unique_ptr<TSmoothPen> NoteTablet, ViewTablet;
    void Reset();
};

class TModule411710 final : public TPlaybackModule {
public:
    using TPlaybackModule::TPlaybackModule;

    uint8_t Version() const override;
    bool Load(const QString &contentsPath, QString &error) override;
    void Rewind() override { RewindContents411710(); }
    void ResetDrawnFlags(double pos) override;
    int StepStreams() const override { return 1; }
    void Step(int stream) override;
    bool StepBusy(int stream) const override { return stream == 0 && Busy41; }
    bool StreamHasEvents(int stream) const override { return stream == 0 && !Lists().RecHeaderList.empty(); }
    void Seek(bool isFromNoteList, double pos) override;
    void GetNoteTime(int NoteIndex, QString &Text) override { GetNoteTime411710(NoteIndex, Text); }
    // NoteIndex 0-based here, 1-based in GetNotePos411710.
    double GetNotePos(int NoteIndex) override { return GetNotePos411710(NoteIndex + 1); }
    void Release() override;
    std::unique_ptr<TNoteListRunner> CreateNoteThumbnails(bool isListUpdate) const override;

    // Loading, playback and seeking (module411710_load/_play/_seek.cpp).
    bool LoadContents411710(QString &error);
    void RewindContents411710();
    void PlayTick411710();
    void JumpContents411710(double Pos);
    void GetNoteTime411710(int NoteIndex, QString &Text);
    double GetNotePos411710(int NoteIndex);
    void ReloadNote411710();
    void ChangeNote411710(const TDrawObj &M);
    void StepEvent411710(const TDrawObj &M, double pos);
    void ApplyDel411710(const TDrawObj &M, double pos);
    void ApplyDelAll411710(const TDrawObj &M);
    void ApplyZoom411710(const TDrawObj &M, bool repaint);
    void RebuildToPosition411710();
    // Of each main event, its latest detail before a position.
    using TLatestDetails411710 = std::unordered_map<int32_t, const TRecDetailObj *>;
    void DrawEventUpTo411710(const TDrawObj &M, double pos, const TLatestDetails411710 &latest);
    void RedrawEarlierEvents411710(int32_t key, double pos);
    void RedrawLaterEvents411710(int32_t key, double pos);
    // The drawn events of the note up to pos whose EventID is below key
    // (later: above it), each in its last undeleted state.
    void RedrawEvents411710(int32_t key, double pos, bool later);
    void MarkDetailsDeleted411710(int32_t EventID);
    void FreeDrawObjList() { Lists().DrawObjList.clear(); }
    void FreePointsList() { Lists().PointsList.clear(); }
    void FreeRecHeaderList() { Lists().RecHeaderList.clear(); }
    void FreeRecDetailList() { Lists().RecDetailList.clear(); }
    void FreeRecPointsList() { Lists().RecPointsList.clear(); }

    // Drawing (draw411710.cpp).
    void DrawDetail411710(const TRecDetailObj &D);
    // true when the stroke's up point was drawn.
    bool DrawStroke411710(const TRecDetailObj &D, bool Live);
    bool FreePenPoint411710(const TRecPoints &P, const TRecDetailObj &D, bool Refresh);
    bool BrushPoint411710(const TRecPoints &P, const TRecDetailObj &D, bool Refresh);
    // Draws a line, arrow, rectangle, ellipse or picture at once.
    void DrawFigure411710(const TRecDetailObj &D);
    void BlitShape411710();
    // Ends the stroke in progress: a translucent path is drawn, a tablet
    // stroke ends on its renderer.
    void FinishStroke411710(const TRecDetailObj &D);
    // Forgets the stroke in progress and its smoothers.
    void ResetStroke411710() { Stroke.Reset(); }

    // The note an event lies on, in CurrNote41's numbering.
    int NoteOf41(int32_t NoteIndex) const { return NoteIndex - NoteBase41; }
    bool OnCurrentNote(int32_t NoteIndex) const { return NoteOf41(NoteIndex) == CurrNote41; }
    // 0 or 1, from the events' NoteIndex against the note change in force.
    void DecideNoteBase41();
    void SetCurrNote41(int note);

    // Indices into RecPointsList of the points of a detail, in list order
    // (made at load; the list does not change while it is loaded).
    const std::vector<size_t> &PointsOfDetail41(int32_t DetailID) const;

    TUserLists41 &Lists() { return Users41[0]; }
    const TUserLists41 &Lists() const { return Users41[0]; }

    TUsers41 Users41;
    int32_t PlayIndex41 = 0;
    bool Busy41 = false;
    double CurrentMediaPos = 0;
    int32_t CurrNote41 = 0;
    int32_t NoteBase41 = 0;
    TStroke411710 Stroke;

private:
    std::unordered_map<int32_t, std::vector<size_t>> pointIndex_;
};

// Bounds the drawing walks within: canvas sides, zoom factors, pen widths.
constexpr int kMaxCanvas411710 = 8192;
constexpr float kMaxZoom411710 = 8.0F;
constexpr int kMaxPen411710 = 512;

// A file of the work folder named in the records or lists: empty when the
// name is not plain; the exact name, else a case-insensitive match, else
// the exact name (which does not exist).
QString WorkFile411710(const QString &name);

}  // namespace player
