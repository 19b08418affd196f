#pragma once
// The scratch receiver of the contour command: the receiver it places at each grid node. It lives in
// memory only; earlier programs stored it in the run while a grid was computed and could leave it there
// when they were killed or could not delete it. Such a leftover is no receiver of the user's.

class FReceiver;
class PtBase;

inline constexpr const char* kContourReceiverName = "Contour Receiver";

// A receiver named "Contour Receiver" with the number 0 whose point, if it can be read, is numbered 0:
// the receiver the contour command makes, never one made by the receiver commands, which number both.
bool IsContourScratchReceiver(FReceiver& receiver);

// Deletes every scratch receiver stored in the run, with its point and any results stored for it; the
// other receivers and their results stay as they are. Gives how many were deleted, or the database code
// (negative) of the first failure.
int RemoveContourScratchReceivers(PtBase* db);
