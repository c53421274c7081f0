#pragma once

class QORTrace;

// The named traces that the link code offers to applications. They are made when the library is loaded.
extern QORTrace* TraceCompo;
extern QORTrace* TraceLinkTrader;
extern QORTrace* TraceDVSdm;
extern QORTrace* TraceProperty;
/// The only one that is active from the start.
extern QORTrace* ActiveTrace;

/// Makes each trace that is still null. Always 0.
int QORTyxInitLinkTraces();
