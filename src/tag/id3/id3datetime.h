#pragma once
// Dates and times of the ID3 frames as day counts: whole days since 30 December
// 1899 plus the time of day as a fraction, 0 standing for "no date".
#include "platform/datetime.h"

// 0 for a date or time that does not exist (year 0, month 13, hour 24, ...).
TDateTime ID3EncodeDate(int year, int month, int day);
TDateTime ID3EncodeTime(int hour, int minute, int second, int msec = 0);
void ID3DecodeDate(TDateTime value, int& year, int& month, int& day);
void ID3DecodeTime(TDateTime value, int& hour, int& minute, int& second);
TDateTime ID3Now();
