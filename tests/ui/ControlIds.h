/*
 * Numeric ids the window tests look controls up by, grouped by window: main window, Find Voice,
 * Bank and Receive Voices. Each must equal the id the window gives its control, so a changed
 * window id needs the same change here. The groups keep apart, low single digits and 1000s for the
 * main window, then 1100s, 1200s and 1300s, so no id repeats.
 */
#pragma once

// The control ids the window tests find the controls by, as the windows tag them.

// The main window.
constexpr int kQuit = 2;
constexpr int kMinor = 3;
constexpr int kMajor = 4;
constexpr int kTrill = 5;
constexpr int kId = 6;
constexpr int kNote = 7;
constexpr int kMidiIn = 1004;
constexpr int kMidiOut = 1005;
constexpr int kDeviceNo = 1006;
constexpr int kDeviceNoSpin = 1007;
constexpr int kInstrument = 1009;
constexpr int kTree = 1010;
constexpr int kSysexDelay = 1013;
constexpr int kSysexDelaySpin = 1014;
constexpr int kMidiDelay = 1016;
constexpr int kMidiDelaySpin = 1017;
constexpr int kPathLine = 1021;
constexpr int kFiles = 1022;
constexpr int kVoices = 1023;
constexpr int kCatOrder = 1026;
constexpr int kShowInits = 1027;
constexpr int kOnTop = 1028;
constexpr int kStatusLine = 1029;

// "Find Voice".
constexpr int kFind = 1100;
constexpr int kText = 1101;
constexpr int kCategory = 1102;
constexpr int kFindInits = 1103;
constexpr int kFolder = 1104;
constexpr int kPickFolder = 1105;
constexpr int kResults = 1106;
constexpr int kProgress = 1107;
constexpr int kCancel = 1108;
constexpr int kStatus = 1109;

// "Bank".
constexpr int kBank = 1200;
constexpr int kBankSlots = 1201;
constexpr int kBankSave = 1202;
constexpr int kBankSaveAs = 1203;
constexpr int kBankUndo = 1204;
constexpr int kBankRedo = 1205;

// "Receive Voices".
constexpr int kListening = 1300;
constexpr int kReceived = 1301;
constexpr int kReceivedCounts = 1302;
constexpr int kSaveReceived = 1303;
constexpr int kCloseReceive = 1304;
