#pragma once
// Scope guards of the archive commands: the flag that refuses a second save,
// open, new document or close meanwhile, and the document's record lists held
// aside while an archive's records are read and checked.
#include <utility>

#include "foundation/event43.h"

struct TBusyFlag {
    explicit TBusyFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~TBusyFlag() { flag_ = false; }
    TBusyFlag(const TBusyFlag &) = delete;
    TBusyFlag &operator=(const TBusyFlag &) = delete;

private:
    bool &flag_;
};

// The six record lists of every slot.
struct TRecordLists {
    decltype(TModelGlobals::EMList) EM;
    decltype(TModelGlobals::EDList) ED;
    decltype(TModelGlobals::FreePtsList) FreePts;
    decltype(TModelGlobals::ModifyEventList) Modify;
    decltype(TModelGlobals::ErasePtsList) ErasePts;
    decltype(TModelGlobals::EDSubList) EDSub;
    void SwapWithModel()
    {
        std::swap(EM, ModelGlobals.EMList);
        std::swap(ED, ModelGlobals.EDList);
        std::swap(FreePts, ModelGlobals.FreePtsList);
        std::swap(Modify, ModelGlobals.ModifyEventList);
        std::swap(ErasePts, ModelGlobals.ErasePtsList);
        std::swap(EDSub, ModelGlobals.EDSubList);
    }
};

// Lists swapped with the model's for the life of the object.
struct TRecordListsInModel {
    explicit TRecordListsInModel(TRecordLists &lists) : lists_(lists) { lists_.SwapWithModel(); }
    ~TRecordListsInModel() { lists_.SwapWithModel(); }
    TRecordListsInModel(const TRecordListsInModel &) = delete;
    TRecordListsInModel &operator=(const TRecordListsInModel &) = delete;

private:
    TRecordLists &lists_;
};
