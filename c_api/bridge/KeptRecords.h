#pragma once
// Records taken off one of a driver's lists that did not fit the caller's buffer. Each is kept for its session and
// handed out first by the next call on that list, so asking for the size first loses nothing; it goes once it has
// been delivered whole, when the list is cleared, or with the session.

#include <ivicshared/visatype.h>

#include <string>

enum class RecordList { CoercionRecords, InterchangeWarnings };

// Takes the oldest record kept for the list of vi into record; false when none is kept.
bool TakeKeptRecord(ViSession vi, RecordList list, std::string& record);

// Keeps record to be handed out before anything else of the list. May throw std::bad_alloc.
void KeepRecord(ViSession vi, RecordList list, std::string record);

// Forgets the records kept for one list of vi, or for all of them.
void DropKeptRecords(ViSession vi, RecordList list) noexcept;
void DropKeptRecords(ViSession vi) noexcept;
