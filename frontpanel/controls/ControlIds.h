/*
 * Numbers the controls and pages so that the catalogue rows and the handlers can refer to them.
 * The ids are grouped by page, but some groups interleave or have members far from the rest, so a
 * page cannot be computed from an id. Each id has its own number, which FindControl relies on
 * because it returns the first match. The page numbers double as tab positions and as indexes into
 * the tab label arrays.
 */
#pragma once

namespace frontpanel::controls {

// Resource numbers of the function pages and the channel controls of the panel.

// Page 0: frequency and ratio
inline constexpr int IDC_FREQ = 1010;
inline constexpr int IDC_FREQ_CHANNEL = 1011;
inline constexpr int IDC_RATIO = 1012;
inline constexpr int IDC_RATIO_CHANNELS = 1013;
// Page 1: time and period
inline constexpr int IDC_PERIOD = 1014;
inline constexpr int IDC_PERIOD_CHANNEL = 1015;
inline constexpr int IDC_EDGE = 1016;
inline constexpr int IDC_EDGE_SLOPE = 1017;
inline constexpr int IDC_WIDTH = 1018;
inline constexpr int IDC_WIDTH_POLARITY = 1019;
inline constexpr int IDC_INTERVAL = 1020;
inline constexpr int IDC_INTERVAL_CHANNELS = 1021;
// Page 2: voltage peak
inline constexpr int IDC_VOLT_CAPTION = 1022;
inline constexpr int IDC_VOLT_CHANNEL = 1023;
// 1024 and 1026 belong to page 3, so a range test from 1022 to 1029 would take in Phase and Duty.
inline constexpr int IDC_VOLT_MODE = 1025;
inline constexpr int IDC_VOLT_SHOW = 1027;
inline constexpr int IDC_VOLT_MODE_CAPTION = 1028;
inline constexpr int IDC_VOLT_SHOW_CAPTION = 1029;
// Page 3: other measurements
inline constexpr int IDC_PHASE = 1024;
inline constexpr int IDC_DUTY = 1026;
inline constexpr int IDC_TOTAL = 1030;
// Page 4: utility
inline constexpr int IDC_TIMEBASE = 1031;
inline constexpr int IDC_TIMEBASE_SOURCE = 1032;
// Page 5: gate and external arming
inline constexpr int IDC_GATE = 1033;
inline constexpr int IDC_GATE_CAPTION = 1034;
inline constexpr int IDC_GATE_TIME = 1035;
inline constexpr int IDC_GATE_TIME_UNIT = 1036;
inline constexpr int IDC_START_SLOPE = 1037;
inline constexpr int IDC_START_CAPTION = 1038;
inline constexpr int IDC_STOP_SOURCE = 1039;
inline constexpr int IDC_STOP_CAPTION = 1040;
inline constexpr int IDC_STOP_TIME_UNIT = 1041;
inline constexpr int IDC_STOP_TIME = 1042;
inline constexpr int IDC_GATE_DIGITS = 1043;
inline constexpr int IDC_ARM = 1044;
inline constexpr int IDC_ARM_SLOPE = 1045;
inline constexpr int IDC_ARM_SLOPE_CAPTION = 1046;
inline constexpr int IDC_TOTAL_GATE = 1047;
// Outside the page's run of 1033 to 1047. It is a list of its own because it has no Auto item,
// which puts Time at item 2 instead of 3.
inline constexpr int IDC_TOTAL_STOP_SOURCE = 1105;
// Page 6: limits
inline constexpr int IDC_UPPER_UNIT = 1048;
inline constexpr int IDC_UPPER = 1049;
inline constexpr int IDC_UPPER_LIMIT = 1050;
inline constexpr int IDC_LOWER_CAPTION = 1051;
inline constexpr int IDC_LOWER_UNIT = 1052;
inline constexpr int IDC_LOWER_LIMIT = 1053;
inline constexpr int IDC_OUTPUT_PORT = 1054;
inline constexpr int IDC_OUTPUT = 1055;
// Like its caption, apart from the page's run of 1048 to 1055.
inline constexpr int IDC_ON_FAIL = 1106;
inline constexpr int IDC_ON_FAIL_CAPTION = 1107;
// Page 7: scale and offset
inline constexpr int IDC_SCALE_UNIT = 1056;
inline constexpr int IDC_SCALE_FACTOR = 1057;
inline constexpr int IDC_SCALE = 1058;
inline constexpr int IDC_OFFSET_CAPTION = 1059;
inline constexpr int IDC_OFFSET_UNIT = 1060;
inline constexpr int IDC_OFFSET = 1061;
// Page 8: statistics
inline constexpr int IDC_STATS = 1062;
inline constexpr int IDC_STATS_SHOW = 1063;
inline constexpr int IDC_STATS_COUNT_CAPTION = 1064;
inline constexpr int IDC_STATS_COUNT = 1065;
inline constexpr int IDC_STATS_USE = 1066;
inline constexpr int IDC_STATS_USE_CAPTION = 1067;
inline constexpr int IDC_STATS_SINGLE = 1068;
inline constexpr int IDC_STATS_SINGLE_CAPTION = 1069;

// Channel controls, channel 1 and channel 2
inline constexpr int IDC_CH1_LEVEL = 1071;
// Channel 2 ids are at no fixed distance from those of channel 1: the level is 1 higher, the level
// mode 5 (1073 and 1078) and the slope 8 (1080 and 1088). kChannelSets therefore pairs them
// explicitly.
inline constexpr int IDC_CH2_LEVEL = 1072;
inline constexpr int IDC_CH1_LEVEL_MODE = 1073;
inline constexpr int IDC_LEVEL_CAPTION = 1074;
inline constexpr int IDC_CH1_PERCENT = 1075;
inline constexpr int IDC_PERCENT_UNIT = 1076;
inline constexpr int IDC_VOLT_UNIT = 1077;
inline constexpr int IDC_CH2_LEVEL_MODE = 1078;
inline constexpr int IDC_CH2_PERCENT = 1079;
inline constexpr int IDC_CH1_SLOPE = 1080;
inline constexpr int IDC_SLOPE_CAPTION = 1081;
inline constexpr int IDC_CH1_SENS = 1082;
inline constexpr int IDC_SENS_CAPTION = 1083;
inline constexpr int IDC_CH1_COUPLING = 1084;
inline constexpr int IDC_COUPLING_CAPTION = 1085;
inline constexpr int IDC_CH1_IMPEDANCE = 1086;
inline constexpr int IDC_IMPEDANCE_CAPTION = 1087;
inline constexpr int IDC_CH2_SLOPE = 1088;
inline constexpr int IDC_CH2_SENS = 1089;
inline constexpr int IDC_CH2_COUPLING = 1090;
inline constexpr int IDC_CH2_IMPEDANCE = 1091;
inline constexpr int IDC_CH1_ATTEN = 1092;
inline constexpr int IDC_CH1_FILTER = 1093;
inline constexpr int IDC_CH2_ATTEN = 1094;
inline constexpr int IDC_CH2_FILTER = 1095;

// Pages of the function tab strip.
inline constexpr int kFreqPage = 0;
inline constexpr int kTimePage = 1;
inline constexpr int kVoltPage = 2;
// The last page that selects a measurement: OnSelchangeFunctionTab treats numbers up to this one
// as function pages, so moving a page across it changes that page's handling.
inline constexpr int kOtherPage = 3;
inline constexpr int kUtilityPage = 4;
inline constexpr int kGatePage = 5;
inline constexpr int kLimitPage = 6;
inline constexpr int kMathPage = 7;
inline constexpr int kStatsPage = 8;
// Sizes both tab label arrays, so it has to stay one more than the highest page number.
inline constexpr int kPageCount = 9;

}  // namespace frontpanel::controls
