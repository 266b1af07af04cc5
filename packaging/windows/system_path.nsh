; Pelk's folder on the system PATH, so that pelk-split runs in every new
; console, and off it again.
;
; The PATH is handled in buffers of its own, through the registry's calls:
; an NSIS string holds at most NSIS_MAX_STRLEN characters (1024 in
; Debian's makensis) and would cut a longer PATH short. The rest of the
; PATH is never rewritten: the folder is appended after a ";" and taken out
; with that ";" again, so that an install and its uninstall give back the
; PATH byte for byte. A PATH too long for an environment variable with the
; folder added is left alone, and the installer says so.
;
;   !insertmacro AddToSystemPathFunction        Function AddToSystemPath
;   !insertmacro RemoveFromSystemPathFunction   Function RemoveFromSystemPath
; Both take the folder on the stack and leave on it what they did: "added"
; or "present", "removed" or "absent", "long", "semicolon" (a folder whose
; name holds a ";", which the PATH would read as two), or "failed".

!include LogicLib.nsh
!include WinMessages.nsh

!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; The longest value of an environment variable, without its NUL.
!define PATH_MAX_CHARS 32766
; UTF-16 bytes of that and its NUL; and of that, the two ";" of the
; search copy and its NUL.
!define PATH_QUERY_BYTES 65534
!define PATH_BUFFER_BYTES 65540

; Opens the key and reads Path into $3, a new zeroed buffer (the caller
; frees it and closes $1). $0 is "ok" with $2 the value's type (REG_SZ or
; REG_EXPAND_SZ; a missing Path reads as empty REG_EXPAND_SZ), "long" for a
; Path of more than PATH_MAX_CHARS, else "failed".
!macro SystemPathRead
  StrCpy $1 0
  System::Alloc ${PATH_BUFFER_BYTES}
  Pop $3
  ; KEY_QUERY_VALUE | KEY_SET_VALUE
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${ENVIRONMENT_KEY}", i 0, i 3, *p .r1) i .r0'
  ${If} $0 <> 0
    StrCpy $1 0
    StrCpy $0 failed
  ${Else}
    ; Room for PATH_MAX_CHARS and a NUL: the buffer's last bytes stay 0,
    ; so a value stored without its NUL still ends.
    System::Call 'advapi32::RegQueryValueExW(p r1, w "Path", p 0, *i .r2, p r3, *i ${PATH_QUERY_BYTES}) i .r0'
    ${If} $0 = 0
      ${If} $2 = 1 ; REG_SZ
      ${OrIf} $2 = 2 ; REG_EXPAND_SZ
        StrCpy $0 ok
      ${Else}
        StrCpy $0 failed
      ${EndIf}
    ${ElseIf} $0 = 2 ; ERROR_FILE_NOT_FOUND: no PATH yet
      StrCpy $2 2
      StrCpy $0 ok
    ${ElseIf} $0 = 234 ; ERROR_MORE_DATA
      StrCpy $0 long
    ${Else}
      StrCpy $0 failed
    ${EndIf}
  ${EndIf}
!macroend

; Writes the text at $5 as Path, of type $2, into the key $1; $0 is "ok" or
; "failed". New consoles, and Explorer, are told that the environment
; changed.
!macro SystemPathWrite
  System::Call 'kernel32::lstrlenW(p r5) i .r0'
  IntOp $0 $0 + 1
  IntOp $0 $0 * 2
  System::Call 'advapi32::RegSetValueExW(p r1, w "Path", i 0, i r2, p r5, i r0) i .r0'
  ${If} $0 = 0
    StrCpy $0 ok
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${Else}
    StrCpy $0 failed
  ${EndIf}
!macroend

; $4 becomes where ";FOLDER;" (FOLDER in $R1, upper or lower case, with or
; without a final "\") begins in $6, a new buffer that holds ";PATH;", or
; 0; the found form's length is in $7.
!macro SystemPathFind
  System::Alloc ${PATH_BUFFER_BYTES}
  Pop $6
  System::Call 'kernel32::lstrcpyW(p r6, w ";")'
  System::Call 'kernel32::lstrcatW(p r6, p r3)'
  System::Call 'kernel32::lstrcatW(p r6, w ";")'
  StrCpy $7 ";$R1;"
  System::Call 'shlwapi::StrStrIW(p r6, w r7) p .r4'
  ${If} $4 P= 0
    StrCpy $7 ";$R1\;"
    System::Call 'shlwapi::StrStrIW(p r6, w r7) p .r4'
  ${EndIf}
  ; the folder's form alone, without the two ";"
  StrLen $7 $7
  IntOp $7 $7 - 2
!macroend

!macro SystemPathEnd
  ${If} $1 P<> 0
    System::Call 'advapi32::RegCloseKey(p r1)'
  ${EndIf}
  System::Free $3
!macroend

!macro SystemPathPush
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
!macroend

; The result in $0 goes on the stack; the registers are as they were.
!macro SystemPathPop
  StrCpy $R1 $0
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
  Exch $R1
!macroend

!macro AddToSystemPathFunction
Function AddToSystemPath
  Exch $R1
  !insertmacro SystemPathPush
  !insertmacro SystemPathRead
  System::Call 'shlwapi::StrChrW(w R1, i 59) p .r4'
  ${If} $4 P<> 0
    StrCpy $0 semicolon
  ${EndIf}
  ${If} $0 == ok
    !insertmacro SystemPathFind
    System::Free $6
    ${If} $4 P<> 0
      StrCpy $0 present
    ${Else}
      System::Call 'kernel32::lstrlenW(p r3) i .r4'
      StrLen $7 "$R1"
      IntOp $7 $7 + 1
      IntOp $7 $7 + $4
      ${If} $7 > ${PATH_MAX_CHARS}
        StrCpy $0 long
      ${Else}
        ${If} $4 > 0
          System::Call 'kernel32::lstrcatW(p r3, w ";")'
        ${EndIf}
        System::Call 'kernel32::lstrcatW(p r3, w R1)'
        StrCpy $5 $3
        !insertmacro SystemPathWrite
        ${If} $0 == ok
          StrCpy $0 added
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  !insertmacro SystemPathEnd
  !insertmacro SystemPathPop
FunctionEnd
!macroend

!macro RemoveFromSystemPathFunction
Function RemoveFromSystemPath
  Exch $R1
  !insertmacro SystemPathPush
  !insertmacro SystemPathRead
  ${If} $0 == ok
    !insertmacro SystemPathFind
    ${If} $4 P= 0
      StrCpy $0 absent
    ${Else}
      ; ";PATH;" without ";FOLDER": the ";" before the entry goes with it.
      IntOp $7 $7 + 1
      IntOp $7 $7 * 2
      IntPtrOp $5 $4 + $7
      System::Call 'kernel32::lstrlenW(p r5) i .r0'
      IntOp $0 $0 + 1
      IntOp $0 $0 * 2
      System::Call 'kernel32::RtlMoveMemory(p r4, p r5, p r0)'
      ; Then without the first and the last ";" of the search copy.
      System::Call 'kernel32::lstrlenW(p r6) i .r0'
      IntOp $0 $0 - 1
      IntOp $0 $0 * 2
      IntPtrOp $5 $6 + $0
      System::Call '*$5(&i2 0)'
      IntPtrOp $5 $6 + 2
      ${If} $0 = 0 ; the PATH was the folder alone
        StrCpy $5 $6
      ${EndIf}
      !insertmacro SystemPathWrite
      ${If} $0 == ok
        StrCpy $0 removed
      ${EndIf}
    ${EndIf}
    System::Free $6
  ${EndIf}
  !insertmacro SystemPathEnd
  !insertmacro SystemPathPop
FunctionEnd
!macroend
