// The Windows platform interface of the program, built over SDL2 and POSIX.
//
// Our own declaration of the part of the Win32 API (user32, gdi32, kernel32, shell32, advapi32)
// and of the multimedia timer (winmm) that the program calls. Names, structure layouts of the
// fields the program reads, constants and their numeric values are the Windows ones: scripts
// compare virtual-key numbers and stored settings hold style bits, so they must keep meaning.
//
// Everything is ANSI ("A" functions). Paths handed out by this layer (GetModuleFileNameA,
// SHGetFolderPathA) use backslashes as separators, as Windows callers expect when they cut a
// path at its last backslash; every function that takes a path accepts backslashes and slashes.
// An absolute POSIX path thus reads "\home\user\..." here.
//
// Calls report failure as Windows does: FALSE, NULL or an error code, with GetLastError set.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Basic types (the Windows data model: LONG and DWORD are 32 bits wide)
// ---------------------------------------------------------------------------------------------

#define WINAPI
#define CALLBACK
#define WINUSERAPI
#define CONST const

// An int, not a C++ bool, so a call may report success with a nonzero value other than 1. Test
// results against zero rather than comparing them with TRUE.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Built on int because long is 64 bits wide on 64-bit Linux. A wider DWORD would shift the
// structure fields below and stop tick counts from wrapping at 32 bits.
typedef unsigned int DWORD;
typedef int INT;
typedef unsigned int UINT;
typedef int LONG;
typedef unsigned int ULONG;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// The _PTR types are as wide as a pointer, unlike LONG and DWORD. A pointer or handle that has to
// travel as a number needs one of these, or its upper half is lost on a 64-bit build.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef size_t SIZE_T;
// Message parameters are pointer-wide because some messages carry addresses, such as the
// CREATESTRUCTA of WM_CREATE in lParam. Code that packs two 16-bit values into one uses the low 32
// bits only.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;

// Two views of the same 8 bytes. LowPart comes first, so it is the low half only on a
// little-endian machine: there QuadPart 0x100000002 reads as u.LowPart 2 and u.HighPart 1. The
// halves are reached through the named member u.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

// An untyped pointer, so each of the typed handles below converts to it implicitly, while the way
// back needs a cast in C++.
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;

// Declares an incomplete struct and a pointer to it, for example HWND as a pointer to HWND__. Each
// handle kind is thus its own type, and passing an HDC for an HWND fails to compile. The layer
// completes some of these structs in its internal header; callers see only the pointer. The use of
// the macro supplies the final semicolon.
#define HALVEX_DECLARE_HANDLE(name) \
    struct name##__;                \
    typedef struct name##__* name

HALVEX_DECLARE_HANDLE(HWND);
HALVEX_DECLARE_HANDLE(HINSTANCE);
HALVEX_DECLARE_HANDLE(HICON);
HALVEX_DECLARE_HANDLE(HBRUSH);
HALVEX_DECLARE_HANDLE(HDC);
HALVEX_DECLARE_HANDLE(HMENU);
HALVEX_DECLARE_HANDLE(HHOOK);
HALVEX_DECLARE_HANDLE(HKEY);
HALVEX_DECLARE_HANDLE(HMONITOR);
typedef HINSTANCE HMODULE;
// The same type as HICON, so one struct, HICON__, has to serve both and tells them apart by its
// cursor flag. The compiler does not catch an icon passed as a cursor.
typedef HICON HCURSOR;
// Untyped, so the result of GetStockObject must be cast to HBRUSH before it goes to FillRect or
// into hbrBackground.
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HKEY* PHKEY;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
// A placeholder signature. A caller of GetProcAddress has to cast the result to the real function
// type before calling it, since the arguments and return type are unknown here.
typedef INT_PTR (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// A buffer size in characters that includes the terminating null, so the longest path that fits
// has 259.
#define MAX_PATH 260
// The same bits as WAIT_FAILED. They don't clash, as this one is a timeout argument and the other
// a result.
#define INFINITE 0xFFFFFFFFu

#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
// Gives an unsigned 16-bit half. For signed values such as mouse positions use the GET_ macros
// below: a coordinate of -5 comes out of this one as 65531.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// The first argument becomes the low byte: MAKEWORD(0x34, 0x12) is 0x1234. Both are masked to 8
// bits, so a negative or oversized argument can't spill into the other byte.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The low word comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. The high word is widened to
// DWORD before the shift, because shifting a promoted int by 16 could run into its sign bit.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast stops sign extension. MAKELONG(0, 0xFFFF) is a negative LONG, and converting it
// directly to 64 bits would give 0xFFFFFFFFFFFF0000; through DWORD it stays 0xFFFF0000. The two
// macros below do the same.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign: a low word of 0xFFFB gives -5. Negative positions occur
// when the mouse is captured and leaves the client area, or on a display left of or above the
// primary one.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Signed, so the direction survives: a high word of 0xFF88 gives -120, one WHEEL_DELTA step
// towards the user. Devices with fine scrolling may report less than a full step, so callers
// should add up the deltas before dividing.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
#define WHEEL_DELTA 120

// Stores a 16-bit number in a pointer. The result isn't an address and must not be read as a
// string; a function that takes a resource name has to check IS_INTRESOURCE first.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
// True when nothing is set above the low 16 bits, as for IDC_ARROW, where 32512 >> 16 is 0. A null
// pointer passes too and then counts as number 0.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)

// The COM result codes that the Windows and Direct3D 8 layers share.
#define S_OK ((HRESULT)0)
// A success code although it isn't S_OK: SUCCEEDED(S_FALSE) is true, while a comparison with S_OK
// fails.
#define S_FALSE ((HRESULT)1)
// The error codes are written unsigned and cast, which sets the sign bit of the 32-bit HRESULT.
// SUCCEEDED and FAILED depend on that: 0x80004005 becomes a negative number, so FAILED holds.
#define E_NOTIMPL ((HRESULT)0x80004001u)
#define E_NOINTERFACE ((HRESULT)0x80004002u)
#define E_FAIL ((HRESULT)0x80004005u)
#define E_OUTOFMEMORY ((HRESULT)0x8007000Eu)
#define E_INVALIDARG ((HRESULT)0x80070057u)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// ---------------------------------------------------------------------------------------------
// Structures
// ---------------------------------------------------------------------------------------------

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// The right and bottom edges lie just outside the area, so sizes are plain differences: {10, 20,
// 110, 70} is 100 wide and 50 high.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

// For mouse moves and buttons, lParam holds the position in client coordinates, whereas pt is in
// screen coordinates. time is a 32-bit millisecond count that wraps, so compare two of them by
// unsigned subtraction.
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

// The two names are only pointers. The window manager's ClassEntry therefore has strings of its
// own beside its WNDCLASSA. Callers should zero the structure before filling it, so that unused
// fields read as null.
typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

// The fields run in the reverse order of the CreateWindowExA parameters, with cy before cx and y
// before x. Set them by name, as an initializer in the usual order would swap them. lpCreateParams
// carries the call's last argument to the window procedure.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    // Signed, unlike the DWORD of CreateWindowExA: a style with WS_POPUP reads as negative here.
    // The bits are unchanged, so casting back to DWORD recovers it.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

// Filled by BeginPaint and handed back to the matching EndPaint. Use hdc only between the two
// calls.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// Set dmSize before passing this to EnumDisplaySettingsA. dmFields holds DM_ bits naming the
// members that are valid. The members are in natural alignment, giving 124 bytes without padding;
// inserting or reordering one changes that.
typedef struct _devicemodeA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
} DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
typedef DEVMODEA DEVMODE;

// Calendar numbers as people write them: months start at 1 and the year is complete. The C struct
// tm counts months from 0 and years from 1900, so a conversion must adjust both. In wDayOfWeek, 0
// is Sunday.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// The caller stores the structure's size in the first field before the call, here 5 * 4 + 128 =
// 148 bytes. Windows uses it to tell structure versions apart.
typedef struct _OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;

// The sizes are byte counts of type SIZE_T, so a 64-bit build can express more than 4 GB.
// dwMemoryLoad is a percentage.
typedef struct _MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    SIZE_T dwTotalPhys;
    SIZE_T dwAvailPhys;
    SIZE_T dwTotalPageFile;
    SIZE_T dwAvailPageFile;
    SIZE_T dwTotalVirtual;
    SIZE_T dwAvailVirtual;
} MEMORYSTATUS, *LPMEMORYSTATUS;

// Unknown values have their own markers, 255 for the byte fields and 0xFFFFFFFF for the lifetimes.
// Test for these before treating a field as a percentage or as seconds.
typedef struct _SYSTEM_POWER_STATUS {
    BYTE ACLineStatus;
    BYTE BatteryFlag;
    BYTE BatteryLifePercent;
    BYTE SystemStatusFlag;
    DWORD BatteryLifeTime;
    DWORD BatteryFullLifeTime;
} SYSTEM_POWER_STATUS, *LPSYSTEM_POWER_STATUS;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;

// After a successful CreateProcessA the caller owns both handles and has to close each with
// CloseHandle. The ids are plain numbers and need no release.
typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// A low-level keyboard hook receives a pointer to this in lParam. It is valid only during the hook
// call, so copy out what is needed later.
typedef struct tagKBDLLHOOKSTRUCT {
    DWORD vkCode;
    DWORD scanCode;
    DWORD flags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
} KBDLLHOOKSTRUCT, *LPKBDLLHOOKSTRUCT, *PKBDLLHOOKSTRUCT;

typedef struct tagMOUSEINPUT {
    LONG dx;
    LONG dy;
    DWORD mouseData;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
} MOUSEINPUT;

// With KEYEVENTF_UNICODE, wScan is a character rather than a scan code and wVk must be 0. With
// KEYEVENTF_SCANCODE the key is taken from wScan and wVk is ignored.
typedef struct tagKEYBDINPUT {
    WORD wVk;
    WORD wScan;
    DWORD dwFlags;
    DWORD time;
    ULONG_PTR dwExtraInfo;
} KEYBDINPUT;

typedef struct tagHARDWAREINPUT {
    DWORD uMsg;
    WORD wParamL;
    WORD wParamH;
} HARDWAREINPUT;

typedef struct tagINPUT {
    DWORD type;
    // type says which member is valid. The union is anonymous, so members are reached directly, as
    // in input.ki.wVk. On a 64-bit build dwExtraInfo aligns it to 8 bytes: 4 bytes of padding
    // follow type, and INPUT takes 40 bytes.
    union {
        MOUSEINPUT mi;
        KEYBDINPUT ki;
        HARDWAREINPUT hi;
    };
} INPUT, *PINPUT, *LPINPUT;

// ---------------------------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------------------------

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
// The low word of lParam is the client width and the high word its height; wParam is a SIZE_
// value. The window manager's notifySize suppresses repeats, so a handler can't count on one
// message per resize call.
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Belongs to no window, so a message loop has to check for it itself instead of relying on a
// window procedure. wParam carries the exit code given to PostQuitMessage.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_SETICON 0x0080
// Sent before WM_CREATE and the usual place to pick up lpCreateParams. Returning FALSE from it
// makes window creation fail; for WM_CREATE the refusing value is -1.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
// A filter bound, not a message of its own, hence the value shared with WM_KEYDOWN. Filters
// include both ends, so WM_KEYFIRST to WM_KEYLAST also lets WM_CHAR and the WM_SYS key messages
// through.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// Sent instead of WM_KEYDOWN while Alt is held, and for F10. Code that handles only WM_KEYDOWN
// misses those presses.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
// Windows uses the low four bits of wParam internally, so mask before comparing with an SC_ value:
// 0xF063 & 0xFFF0 is 0xF060, which is SC_CLOSE.
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Replaces the second button-down message of a double click, and only for classes registered with
// CS_DBLCLKS. Without that style the window gets two ordinary presses.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Its lParam is in screen coordinates, whereas the other mouse messages here use client
// coordinates. Convert with ScreenToClient before comparing positions.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_USER 0x0400

// WM_SYSCOMMAND commands
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_ACTIVATE states
#define WA_INACTIVE 0
#define WA_ACTIVE 1
// Also means active, so test for activation with != WA_INACTIVE rather than == WA_ACTIVE. The
// state is in the low word of wParam.
#define WA_CLICKACTIVE 2

// WM_SIZE types
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// WM_SETCURSOR hit-test codes
#define HTERROR (-2)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// WM_GETDLGCODE results
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTCHARS 0x0080

// Key-state bits of mouse messages
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// PeekMessageA
#define PM_NOREMOVE 0x0000
// Without this bit PeekMessageA leaves the message queued, and the next call finds it again.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// ---------------------------------------------------------------------------------------------
// Window classes, styles and placement
// ---------------------------------------------------------------------------------------------

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

// Zero, so it can't be tested with &. A window is overlapped when neither WS_POPUP nor WS_CHILD is
// set.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Two bits, the sum of WS_BORDER and WS_DLGFRAME. Compare (style & WS_CAPTION) == WS_CAPTION; a
// plain nonzero test also accepts a window with only a border.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
// Comes to 0x00CF0000. As WS_OVERLAPPED adds nothing, the other five bits alone make the
// difference from a bare window.
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_APPWINDOW 0x00040000u

// The smallest int, a marker rather than a position. Check for it before doing arithmetic on the
// value.
#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// The window keeps this as a LONG, so an index or id fits, while a 64-bit pointer would lose its
// upper half.
#define GWL_USERDATA (-21)

#define GCLP_HICON (-14)
#define GCLP_HICONSM (-34)
#define ICON_SMALL 0
#define ICON_BIG 1

// These four are markers for the insertAfter argument of SetWindowPos, not windows. They must not
// be dereferenced, and HWND_TOP equals a null handle.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

// The NO flags switch parts of SetWindowPos off. With neither this nor SWP_NOMOVE set, the
// position and size are both applied, so passing zeros to change only the stacking order would
// also move and shrink the window.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

// GetSystemMetrics
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

// EnumDisplaySettingsA
#define ENUM_CURRENT_SETTINGS ((DWORD)-1)
// Both markers are at the top of the DWORD range, out of the way of real mode numbers, which count
// up from 0 until the call returns FALSE.
#define ENUM_REGISTRY_SETTINGS ((DWORD)-2)
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFREQUENCY 0x00400000u

// Stock objects
#define BLACK_BRUSH 4
// A brush that paints nothing. As a class background it leaves the client area to the window's own
// drawing.
#define NULL_BRUSH 5

// Standard cursors and icons
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// The same number as IDC_ARROW. Only the function called, LoadIconA or LoadCursorA, decides which
// of the two is meant.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// ---------------------------------------------------------------------------------------------
// Virtual-key codes
// ---------------------------------------------------------------------------------------------

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// Shift, Control and Alt (VK_MENU) have this side-neutral code and separate left and right codes
// from 0xA0. Window messages carry the neutral one, a low-level keyboard hook the sided one.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, as their characters.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_SLEEP 0x5F
// The ten digits are consecutive, so the digit is the code less VK_NUMPAD0: 0x67 - 0x60 = 7. The
// digits of the main row have other codes, starting at 0x30.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// F1 to F24 are consecutive, so the key's number is the code - VK_F1 + 1: 0x7B gives 12.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The character on most OEM keys depends on the keyboard layout; on a US one this is the semicolon
// key. VK_OEM_PLUS, COMMA, MINUS and PERIOD stand for their character in every layout.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// ---------------------------------------------------------------------------------------------
// Hooks and synthesized input
// ---------------------------------------------------------------------------------------------

#define WH_KEYBOARD_LL 13
// The hook may handle the event for this code. For a negative code it must pass the call to
// CallNextHookEx and return that result.
#define HC_ACTION 0

#define LLKHF_EXTENDED 0x01
// Marks events made by SendInput. A hook that sends keys itself can check this bit to keep from
// reacting to its own output.
#define LLKHF_INJECTED 0x10
#define LLKHF_ALTDOWN 0x20
#define LLKHF_UP 0x80

#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define INPUT_HARDWARE 2

#define KEYEVENTF_EXTENDEDKEY 0x0001
// Without this bit the event is a press, so a full keystroke takes two INPUT entries, the second
// with this bit. If the release is left out the key stays down.
#define KEYEVENTF_KEYUP 0x0002
#define KEYEVENTF_UNICODE 0x0004
#define KEYEVENTF_SCANCODE 0x0008

// ---------------------------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------------------------

#define MB_OK 0x00000000u
// The icon is a number in bits 4 to 7, not a set of flags: MB_ICONEXCLAMATION, 0x30, contains the
// bits of both the hand and the question mark. Mask with 0xF0 and compare whole values.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u
#define IDOK 1

// ---------------------------------------------------------------------------------------------
// Clipboard
// ---------------------------------------------------------------------------------------------

#define CF_TEXT 1

// ---------------------------------------------------------------------------------------------
// System services: errors, files, folders, processes, registry, libraries
// ---------------------------------------------------------------------------------------------

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_HOOK_HANDLE 1404L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_SHOW_CMD 1416L
#define ERROR_INVALID_HOOK_FILTER 1426L
#define ERROR_INVALID_FILTER_PROC 1427L
#define ERROR_GLOBAL_ONLY_HOOK 1429L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L

// All bits set, not null. Which of the two means failure depends on the function that returned the
// handle.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// SHGetFolderPathA
#define CSIDL_PERSONAL 0x0005
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001A
// Combined with a folder number by OR: CSIDL_APPDATA with this flag is 0x801A. Mask it off before
// comparing folder numbers.
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// ShellExecuteA results at or below 32 are errors
#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Processes and waits
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// GetExitCodeProcess reports this for a running process, but a process can also exit with 259.
// Wait on the handle to be sure it has ended.
#define STILL_ACTIVE 259

// Registry
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define REG_NONE 0
// A string whose stored size is in bytes and should include the terminating null.
#define REG_SZ 1
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
// A set of rights that includes KEY_QUERY_VALUE but not KEY_SET_VALUE. A key that is to be changed
// needs KEY_WRITE or KEY_SET_VALUE as well.
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

// SystemParametersInfoA
#define SPI_SETDESKWALLPAPER 0x0014
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
#define SPIF_SENDWININICHANGE SPIF_SENDCHANGE

// GetVersionExA platform
#define VER_PLATFORM_WIN32_NT 2

// GetSystemPowerStatus
#define AC_LINE_OFFLINE 0
#define AC_LINE_ONLINE 1
#define AC_LINE_UNKNOWN 255
#define BATTERY_FLAG_HIGH 1
#define BATTERY_FLAG_LOW 2
#define BATTERY_FLAG_CRITICAL 4
#define BATTERY_FLAG_CHARGING 8
#define BATTERY_FLAG_NO_BATTERY 128
// Sets all eight bits, so it also matches BATTERY_FLAG_NO_BATTERY and the others in an & test.
// Compare with it first.
#define BATTERY_FLAG_UNKNOWN 255
#define BATTERY_PERCENTAGE_UNKNOWN 255
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

// winmm
typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// ---------------------------------------------------------------------------------------------
// Windows, classes and painting (user32, gdi32)
// ---------------------------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wndClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Creates an SDL window with an OpenGL 3.3 core context, current on the calling thread on
// return. x, y, width and height are the outer window rectangle; the client area is that
// rectangle less the frame that the style implies (GetSystemMetrics frame and caption sizes).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Returns whether the window was visible before the call, so FALSE isn't a failure.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
LONG GetWindowLongA(HWND hwnd, int index);
// Returns the previous value, for which 0 is legitimate. To tell it from a failure, call
// SetLastError(0) first and check GetLastError afterwards; the same goes for GetWindowLongA.
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// In client coordinates, so left and top are 0 and right and bottom are the size. GetWindowRect
// gives the outer rectangle on the screen instead.
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND WindowFromPoint(POINT point);
int GetSystemMetrics(int index);
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNum, DEVMODEA* devMode);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HGDIOBJ GetStockObject(int object);

// Icons: the standard application icon, or an icon "resource" of the program, looked up as
// the file "icon<number>.bmp" (numbered resources) or "<name>.bmp" in the program folder.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// Replaces the icon of the window's class (GCLP_HICON, GCLP_HICONSM); the window shows it.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);

// ---------------------------------------------------------------------------------------------
// Messages (user32)
// ---------------------------------------------------------------------------------------------

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure and returns its result, so lParam may point to the caller's locals.
// PostMessageA only queues the message and returns first, so whatever a posted pointer refers to
// has to outlive the call.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
UINT GetDoubleClickTime();

// ---------------------------------------------------------------------------------------------
// Keyboard (user32)
// ---------------------------------------------------------------------------------------------

SHORT GetKeyState(int virtualKey);
// The high bit means the key is down, making the SHORT negative; test it with & 0x8000. This asks
// for the state now, while GetKeyState follows the messages already taken from the queue.
SHORT GetAsyncKeyState(int virtualKey);
BOOL GetKeyboardState(PBYTE keyState);
// Returns the number of characters written, 0 for none, or a negative value for a dead key. A dead
// key that can't combine yields two characters, which fill both bytes of the WORD.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD chars, UINT flags);

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
// A hook that wants the event to go on returns this call's result. Returning nonzero without
// calling it keeps the key from the rest of the system.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
BOOL UnhookWindowsHookEx(HHOOK hook);
UINT SendInput(UINT count, LPINPUT inputs, int size);

// ---------------------------------------------------------------------------------------------
// Mouse and cursor (user32)
// ---------------------------------------------------------------------------------------------

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
// Changes a counter and returns it; the cursor shows while it is 0 or more. Each hiding call
// therefore needs its own showing call.
int ShowCursor(BOOL show);

// ---------------------------------------------------------------------------------------------
// Message box and clipboard (user32, kernel32)
// ---------------------------------------------------------------------------------------------

// With a display, an SDL message box. Headless (the offscreen or dummy video driver, no
// display, or HALVEX_HEADLESS set to anything but "0"), the caption and text go to standard
// error and the call returns IDOK at once.
int MessageBoxA(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// Call this between OpenClipboard and CloseClipboard. The clipboard keeps ownership of the handle,
// so copy the text out under GlobalLock before closing and don't free it.
HANDLE GetClipboardData(UINT format);
LPVOID GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);

// ---------------------------------------------------------------------------------------------
// System services (kernel32, shell32, advapi32)
// ---------------------------------------------------------------------------------------------

DWORD GetLastError();
void SetLastError(DWORD error);

HMODULE GetModuleHandleA(LPCSTR moduleName);
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD size, LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

BOOL CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL DeleteFileA(LPCSTR fileName);
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size);

HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT showCmd);

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL CloseHandle(HANDLE handle);

// The registry functions return the error code itself, so 0, ERROR_SUCCESS, is success. A truth
// test as used for BOOL calls would read it the wrong way round.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// size is the buffer's capacity on entry and the size of the data on return, so reset it before
// each reuse. A buffer that is too small gives ERROR_MORE_DATA.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
LONG RegCloseKey(HKEY key);
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni);

void GetLocalTime(LPSYSTEMTIME time);
BOOL GetVersionExA(LPOSVERSIONINFOA info);
void GlobalMemoryStatus(LPMEMORYSTATUS status);
void Sleep(DWORD milliseconds);

HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status);

// ---------------------------------------------------------------------------------------------
// Multimedia timer (winmm)
// ---------------------------------------------------------------------------------------------

// Milliseconds of a monotonic clock, wrapping at 2^32.
DWORD timeGetTime();
// Each successful call is to be matched by a timeEndPeriod with the same period.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// ---------------------------------------------------------------------------------------------
// The generic names that Windows maps to the ANSI functions
// ---------------------------------------------------------------------------------------------

inline ATOM RegisterClass(const WNDCLASSA* c) { return RegisterClassA(c); }
// These are inline functions rather than the macros Windows uses, so a class may have a method
// called SendMessage or CopyFile without the preprocessor renaming it. Each passes its arguments
// on unchanged and returns the result as is.
inline BOOL UnregisterClass(LPCSTR n, HINSTANCE i) { return UnregisterClassA(n, i); }
inline HWND CreateWindowEx(DWORD ex, LPCSTR c, LPCSTR n, DWORD s, int x, int y, int w, int h,
                           HWND p, HMENU m, HINSTANCE i, LPVOID v) {
    return CreateWindowExA(ex, c, n, s, x, y, w, h, p, m, i, v);
}
inline BOOL SetWindowText(HWND h, LPCSTR t) { return SetWindowTextA(h, t); }
inline LONG GetWindowLong(HWND h, int i) { return GetWindowLongA(h, i); }
inline LONG SetWindowLong(HWND h, int i, LONG v) { return SetWindowLongA(h, i, v); }
inline BOOL EnumDisplaySettings(LPCSTR d, DWORD m, DEVMODEA* dm) { return EnumDisplaySettingsA(d, m, dm); }
inline HICON LoadIcon(HINSTANCE i, LPCSTR n) { return LoadIconA(i, n); }
inline ULONG_PTR SetClassLongPtr(HWND h, int i, LONG_PTR v) { return SetClassLongPtrA(h, i, v); }
inline HCURSOR LoadCursor(HINSTANCE i, LPCSTR n) { return LoadCursorA(i, n); }
inline BOOL PeekMessage(LPMSG m, HWND h, UINT a, UINT b, UINT r) { return PeekMessageA(m, h, a, b, r); }
inline LRESULT DispatchMessage(const MSG* m) { return DispatchMessageA(m); }
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessageA(h, m, w, l); }
inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessageA(h, m, w, l); }
inline HHOOK SetWindowsHookEx(int id, HOOKPROC p, HINSTANCE m, DWORD t) { return SetWindowsHookExA(id, p, m, t); }
inline int MessageBox(HWND h, LPCSTR t, LPCSTR c, UINT f) { return MessageBoxA(h, t, c, f); }
inline HMODULE GetModuleHandle(LPCSTR n) { return GetModuleHandleA(n); }
inline DWORD GetModuleFileName(HMODULE m, LPSTR f, DWORD s) { return GetModuleFileNameA(m, f, s); }
inline DWORD GetPrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR o, DWORD n, LPCSTR f) {
    return GetPrivateProfileStringA(s, k, d, o, n, f);
}
inline BOOL WritePrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR v, LPCSTR f) {
    return WritePrivateProfileStringA(s, k, v, f);
}
inline BOOL CopyFile(LPCSTR a, LPCSTR b, BOOL f) { return CopyFileA(a, b, f); }
inline BOOL CreateDirectory(LPCSTR p, LPSECURITY_ATTRIBUTES s) { return CreateDirectoryA(p, s); }
inline BOOL DeleteFile(LPCSTR p) { return DeleteFileA(p); }
inline DWORD GetShortPathName(LPCSTR l, LPSTR s, DWORD n) { return GetShortPathNameA(l, s, n); }
inline HRESULT SHGetFolderPath(HWND o, int f, HANDLE t, DWORD fl, LPSTR p) { return SHGetFolderPathA(o, f, t, fl, p); }
inline HINSTANCE ShellExecute(HWND h, LPCSTR o, LPCSTR f, LPCSTR p, LPCSTR d, INT s) {
    return ShellExecuteA(h, o, f, p, d, s);
}
inline BOOL CreateProcess(LPCSTR a, LPSTR c, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta,
                          BOOL i, DWORD f, LPVOID e, LPCSTR d, LPSTARTUPINFOA s,
                          LPPROCESS_INFORMATION p) {
    return CreateProcessA(a, c, pa, ta, i, f, e, d, s, p);
}
inline LONG RegOpenKeyEx(HKEY k, LPCSTR s, DWORD o, REGSAM d, PHKEY r) { return RegOpenKeyExA(k, s, o, d, r); }
inline LONG RegSetValueEx(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
    return RegSetValueExA(k, n, r, t, d, s);
}
inline LONG RegQueryValueEx(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD s) {
    return RegQueryValueExA(k, n, r, t, d, s);
}
inline LONG RegDeleteValue(HKEY k, LPCSTR n) { return RegDeleteValueA(k, n); }
inline BOOL SystemParametersInfo(UINT a, UINT p, LPVOID v, UINT w) { return SystemParametersInfoA(a, p, v, w); }
inline BOOL GetVersionEx(LPOSVERSIONINFOA i) { return GetVersionExA(i); }
inline HMODULE LoadLibrary(LPCSTR n) { return LoadLibraryA(n); }
