#pragma once
// How a toast ends: the kind the toast shortcuts and the toast manager take.
enum EToastTipType {
    AutoCloseToast = 0, // closed after the given milliseconds
    StayToast = 1,      // stays until closed by id, replaced by text, or cleared
    ManualToast = 2,    // stays until its action is done or closed
};
