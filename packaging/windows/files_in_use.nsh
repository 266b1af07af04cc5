; Whether the files of an installation can be replaced or deleted, found out
; by trying, not by looking for Pelk among the processes: a program started
; through another spelling of its path (Z:\ under Wine, a junction, a subst
; drive, an 8.3 name) is the same file, and Windows refuses to write to the
; file of a running program whatever name it was started by.
;
;   ${WaitUntilFilesFree} FOLDER
; returns when no program holds a file of the installation in FOLDER. While
; one does, a box names the file and asks to close Pelk (Retry, Cancel);
; silent, or on Cancel, the program ends at once with exit status 32
; (ERROR_SHARING_VIOLATION), before it changed anything. The installer
; checks uninstall.exe too; the uninstaller, being that file, does not
; (define PELK_UNINSTALLER before including this).

!include LogicLib.nsh

; Every file of an installation but uninstall.exe, one call of MACRO each.
!macro PelkFiles MACRO
  !insertmacro ${MACRO} "pelk.exe"
  !insertmacro ${MACRO} "pelk-split.exe"
  !insertmacro ${MACRO} "README.txt"
  !insertmacro ${MACRO} "LICENSE.txt"
  !insertmacro ${MACRO} "THIRD-PARTY-NOTICES.txt"
!macroend

; FILE -> "" when it is free or missing, else FILE. It is opened for
; writing and shared with no one, as replacing or deleting it will need;
; nothing is written, so its times stay.
Function FileHeld
  Exch $0
  Push $1
  Push $2
  ; GENERIC_WRITE, no sharing, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL
  System::Call 'kernel32::CreateFileW(w r0, i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .r1 ?e'
  Pop $2
  ${If} $1 P<> -1
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $0 ""
  ${ElseIf} $2 = 2 ; ERROR_FILE_NOT_FOUND
  ${OrIf} $2 = 3 ; ERROR_PATH_NOT_FOUND
    StrCpy $0 ""
  ${EndIf}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

!macro HeldFileInFolder_check NAME
  ${If} $R0 == ""
    Push "$R1\${NAME}"
    Call FileHeld
    Pop $R0
  ${EndIf}
!macroend

; FOLDER -> the first file of the installation in FOLDER that a program
; holds, or "".
Function HeldFileInFolder
  Exch $R1
  Push $R0
  StrCpy $R0 ""
  !insertmacro PelkFiles HeldFileInFolder_check
  !ifndef PELK_UNINSTALLER
    !insertmacro HeldFileInFolder_check "uninstall.exe"
  !endif
  Exch $R0 ; the result on the stack, $R0 as it was
  Exch
  Pop $R1
FunctionEnd

!macro WaitUntilFilesFree folder
  !define WaitUntilFilesFree_retry WaitUntilFilesFree_retry_${__COUNTER__}
  ${WaitUntilFilesFree_retry}:
  Push "${folder}"
  Call HeldFileInFolder
  Pop $R9
  ${If} $R9 != ""
    DetailPrint "In use, probably by a running Pelk: $R9"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "A file of Pelk is in use, probably by a running Pelk:$\r$\n$R9$\r$\n$\r$\nClose Pelk (the window and every pelk-split), then choose Retry." /SD IDCANCEL IDRETRY ${WaitUntilFilesFree_retry}
    SetErrorLevel 32 ; ERROR_SHARING_VIOLATION
    Quit
  ${EndIf}
  !undef WaitUntilFilesFree_retry
!macroend
!define WaitUntilFilesFree "!insertmacro WaitUntilFilesFree"
