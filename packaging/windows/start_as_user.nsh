; Starting a program from the installer, which runs as administrator, as the
; user of the desktop instead: a program started by the installer would get
; its elevated rights, and a window running so takes no files dragged from
; Explorer and writes files that the user may not change later. Explorer
; runs as the desktop's user; it is asked to start the program, through the
; Shell object of the desktop's own view (found by ShellWindows), whose
; ShellExecute runs in Explorer's process. Where no Explorer answers (no
; desktop shell, or another shell), the installer starts the program itself,
; with its own rights, rather than not at all.
;
;   !insertmacro StartAsUserFunction   Function StartAsUser
; takes the program and, on top of it, the folder to start it in, and
; leaves on the stack who started it: "explorer", "installer", or "failed".

!include LogicLib.nsh

!define CLSID_ShellWindows "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}"
!define IID_IShellWindows "{85CB6900-4D95-11CF-960C-0080C7F4EE85}"
!define IID_IServiceProvider "{6D5140C1-7436-11CE-8034-00AA006009FA}"
!define SID_STopLevelBrowser "{4C96BE40-915C-11CF-99D3-00AA004AE837}"
!define IID_IShellBrowser "{000214E2-0000-0000-C000-000000000046}"
!define IID_IDispatch "{00020400-0000-0000-C000-000000000046}"
!define IID_IShellFolderViewDual "{E7A1AF80-4D96-11CF-960C-0080C7F4EE85}"
!define IID_IShellDispatch2 "{A4C6892C-3BA9-11D2-9DEA-00C04FB16162}"

; One call of the way to Explorer's Shell object, made while the calls
; before it succeeded ($0 = S_OK). The methods are called by their place
; in the interface's table: IUnknown's QueryInterface is 0, Release 2.
!macro StartAsUserStep CALL
  ${If} $0 = 0
    System::Call '${CALL}'
  ${EndIf}
!macroend

!macro StartAsUserRelease INTERFACE
  ${If} ${INTERFACE} P<> 0
    System::Call '${INTERFACE}->2()'
  ${EndIf}
!macroend

!macro StartAsUserFunction
Function StartAsUser
  Exch $R1
  Exch
  Exch $R2
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R0
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  ; The interfaces on the way, each released at the end.
  StrCpy $1 0
  StrCpy $2 0
  StrCpy $3 0
  StrCpy $4 0
  StrCpy $5 0
  StrCpy $6 0
  StrCpy $7 0
  StrCpy $8 0
  StrCpy $9 0
  System::Call 'ole32::CoInitialize(p 0) i .R9'
  ; VARIANTs of 24 bytes: the desktop (VT_I4, CSIDL_DESKTOP), an empty
  ; one, the folder (VT_BSTR) and SW_SHOWNORMAL (VT_I4: without it, Wine
  ; starts the program hidden). A VARIANT passed by value goes by a
  ; pointer to it in the 64-bit calling convention.
  System::Call '*(i 3, i 0, l 0, l 0) p .R3'
  System::Call '*(l 0, l 0, l 0) p .R4'
  System::Call 'oleaut32::SysAllocString(w R1) p .R5'
  System::Call '*(i 8, i 0, p R5, l 0) p .R6'
  System::Call 'oleaut32::SysAllocString(w R2) p .R7'
  System::Call '*(i 3, i 0, i 1, i 0, l 0) p .R8'

  ; CLSCTX_ALL
  System::Call 'ole32::CoCreateInstance(g "${CLSID_ShellWindows}", p 0, i 0x17, g "${IID_IShellWindows}", *p .r1) i .r0'
  ; FindWindowSW(the desktop, -, SWC_DESKTOP, hwnd, SWFO_NEEDDISPATCH, ...),
  ; S_FALSE when there is none.
  !insertmacro StartAsUserStep '$1->15(p R3, p R4, i 8, *i .R0, i 1, *p .r2) i .r0'
  ${If} $0 = 0
  ${AndIf} $2 P= 0
    StrCpy $0 1
  ${EndIf}
  !insertmacro StartAsUserStep '$2->0(g "${IID_IServiceProvider}", *p .r3) i .r0'
  ; QueryService
  !insertmacro StartAsUserStep '$3->3(g "${SID_STopLevelBrowser}", g "${IID_IShellBrowser}", *p .r4) i .r0'
  ; QueryActiveShellView
  !insertmacro StartAsUserStep '$4->15(*p .r5) i .r0'
  ; GetItemObject(SVGIO_BACKGROUND, ...)
  !insertmacro StartAsUserStep '$5->15(i 0, g "${IID_IDispatch}", *p .r6) i .r0'
  !insertmacro StartAsUserStep '$6->0(g "${IID_IShellFolderViewDual}", *p .r7) i .r0'
  ; get_Application
  !insertmacro StartAsUserStep '$7->7(*p .r8) i .r0'
  !insertmacro StartAsUserStep '$8->0(g "${IID_IShellDispatch2}", *p .r9) i .r0'
  ; ShellExecute(program, no arguments, folder, the default verb, shown)
  !insertmacro StartAsUserStep '$9->31(p R7, p R4, p R6, p R4, p R8) i .r0'

  ${If} $0 = 0
    StrCpy $0 explorer
  ${Else}
    SetOutPath $R1
    ClearErrors
    Exec '"$R2"'
    ${If} ${Errors}
      StrCpy $0 failed
    ${Else}
      StrCpy $0 installer
    ${EndIf}
  ${EndIf}

  !insertmacro StartAsUserRelease $9
  !insertmacro StartAsUserRelease $8
  !insertmacro StartAsUserRelease $7
  !insertmacro StartAsUserRelease $6
  !insertmacro StartAsUserRelease $5
  !insertmacro StartAsUserRelease $4
  !insertmacro StartAsUserRelease $3
  !insertmacro StartAsUserRelease $2
  !insertmacro StartAsUserRelease $1
  System::Call 'oleaut32::SysFreeString(p R7)'
  System::Call 'oleaut32::SysFreeString(p R5)'
  System::Free $R8
  System::Free $R6
  System::Free $R4
  System::Free $R3
  ; S_OK or S_FALSE: this call initialised COM, or counted once more.
  ${If} $R9 >= 0
    System::Call 'ole32::CoUninitialize()'
  ${EndIf}

  StrCpy $R1 $0
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R0
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
  Pop $R2
  Exch $R1
FunctionEnd
!macroend
