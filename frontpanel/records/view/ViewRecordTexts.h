#pragma once

#include <array>
#include <string>

#include "frontpanel/controls/UiText.h"
#include "frontpanel/records/view/ViewRecordLayout.h"

namespace frontpanel::records::viewrecord {

// The dialog's caption and the texts of its items, by language-file key.
inline constexpr controls::UiString kCaptionText{711, "View Record"};

struct ItemText {
  int id = 0;
  controls::UiString text;
};

inline constexpr std::array kItemTexts{
    ItemText{IDC_RECORD_LIST_CAPTION, {712, "Record List"}},
    ItemText{IDC_REFRESH, {713, "Refresh"}},
    ItemText{IDC_DELETE_RECORD, {714, "Delete Record"}},
    ItemText{IDC_OUTPUT_CSV, {715, "Output to CSV"}},
    ItemText{IDC_CONTENTS_GROUP, {716, "Record Contents"}},
    ItemText{IDC_COUNT_CAPTION, {717, "Data Quantity :"}},
    ItemText{IDC_MAX_CAPTION, {718, "MAX :"}},
    ItemText{IDC_MIN_CAPTION, {719, "MIN :"}},
    ItemText{IDC_AVG_CAPTION, {720, "AVG :"}},
    ItemText{IDC_FILTER_GROUP, {721, "Data Filter"}},
    ItemText{IDC_HI_CAPTION, {722, "HI Limiter"}},
    ItemText{IDC_LO_CAPTION, {723, "LO Limiter"}},
    ItemText{IDC_RANGE_CAPTION, {724, "Range browsing"}},
    ItemText{IDC_SEARCH, {725, "Search"}},
    ItemText{IDC_EXIT, {726, "Exit"}},
};

// Messages.
inline constexpr controls::UiString kNoDataText{727, "No data in file"};
inline constexpr controls::UiString kConfirmDeleteText{728, "Are you sure you want to delete this record?"};
inline constexpr controls::UiString kInvalidValueText{729, "Please input a valid value."};
inline constexpr controls::UiString kInvalidRangeText{730, "Please re-enter a valid range."};
inline constexpr controls::UiString kTooManyMatchesText{731, "Please narrow the searching range."};
inline constexpr const char* kCsvCompletedText = "Output to CSV completed.";
inline constexpr const char* kSaveAsErrorText = "Save As Error.";
inline constexpr const char* kSaveAsErrorCaption = "Error";

// Caption of the dialog's messages: the program's title, also before the panel has set it.
std::string AppTitle();

}  // namespace frontpanel::records::viewrecord
