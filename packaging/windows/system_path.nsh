; Pelk's folder on the system PATH, so that pelk-split runs in every new
; console, and off it again.
;
; The PATH is handled in buffers of its own, through the registry's calls:
; an NSIS string holds at most NSIS_MAX_STRLEN characters (1024 in
; Debian's makensis) and would cut a longer PATH short. The rest of the
; PATH is never rewritten: the folder goes in as the last entry, after a
; ";" (before the ";" that end the PATH, if it ends in any, so that they
; still end it), and comes out with that ";" again, so that an install and
; its uninstall give back the PATH byte for byte. A PATH too long for an
; environment variable with the folder added is left alone, and the
; installer says so.
;
;   !insertmacro AddToSystemPathFunction        Function AddToSystemPath
; takes the folder on the stack and leaves on it what it did: "added",
; "created" (added, to a system that had no PATH), "present" (in any
; case, with or without a final "\"), "long", "semicolon" (a folder whose
; name holds a ";", which the PATH would read as two), or "failed".
;
;   !insertmacro RemoveFromSystemPathFunction   Function RemoveFromSystemPath
; takes the folder as the installer spelt it, and on top of it, "created"
; or "": it removes the last entry of exactly that spelling (another
; spelling of the folder may be the user's own), and nothing else; a PATH
; it empties is deleted when the installer created it, as it was not there
; before. It leaves "removed", "absent" or "failed" on the stack. A missing
; PATH stays missing.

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
; REG_EXPAND_SZ), "missing" when there is no Path ($3 empty, $2
; REG_EXPAND_SZ, the type Windows gives it), "long" for a Path of more
; than PATH_MAX_CHARS, else "failed".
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
    ${ElseIf} $0 = 2 ; ERROR_FILE_NOT_FOUND
      StrCpy $2 2
      StrCpy $0 missing
    ${ElseIf} $0 = 234 ; ERROR_MORE_DATA
      StrCpy $0 long
    ${Else}
      StrCpy $0 failed
    ${EndIf}
  ${EndIf}
!macroend

; Writes the text at $5 as Path, of type $2, into the key $1; $0 is "ok" or
; "failed".
!macro SystemPathWrite
  System::Call 'kernel32::lstrlenW(p r5) i .r0'
  IntOp $0 $0 + 1
  IntOp $0 $0 * 2
  System::Call 'advapi32::RegSetValueExW(p r1, w "Path", i 0, i r2, p r5, i r0) i .r0'
  !insertmacro SystemPathChanged
!macroend

; Deletes Path from the key $1; $0 is "ok" or "failed".
!macro SystemPathDelete
  System::Call 'advapi32::RegDeleteValueW(p r1, w "Path") i .r0'
  !insertmacro SystemPathChanged
!macroend

; $0, a registry call's result, becomes "ok" or "failed". New consoles, and
; Explorer, are told that the environment changed.
!macro SystemPathChanged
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

; $6 becomes a new buffer that holds ";PATH;", and $4 where the last
; ";FOLDER;" (FOLDER in $R1, spelt exactly so) begins in it, or 0; $7 is
; FOLDER's length.
!macro SystemPathFindLast
  System::Alloc ${PATH_BUFFER_BYTES}
  Pop $6
  System::Call 'kernel32::lstrcpyW(p r6, w ";")'
  System::Call 'kernel32::lstrcatW(p r6, p r3)'
  System::Call 'kernel32::lstrcatW(p r6, w ";")'
  StrCpy $7 ";$R1;"
  StrCpy $4 0
  System::Call 'shlwapi::StrStrW(p r6, w r7) p .r5'
  ${DoWhile} $5 P<> 0
    StrCpy $4 $5
    IntPtrOp $5 $5 + 2
    System::Call 'shlwapi::StrStrW(p r5, w r7) p .r5'
  ${Loop}
  StrLen $7 $R1
!macroend

; $5 becomes a new buffer (the caller frees it): the PATH of $3 with the
; folder in $R1 as its last entry, after a ";" unless the PATH holds no
; entry, and before the ";" that end the PATH; or 0, and $0 becomes "long",
; when that would be longer than PATH_MAX_CHARS. $6 to $8 change.
!macro SystemPathInsert
  System::Call 'kernel32::lstrlenW(p r3) i .r4'
  ; $7: the length without the final ";"
  StrCpy $7 $4
  ${Do}
    ${If} $7 = 0
      ${Break}
    ${EndIf}
    IntOp $8 $7 - 1
    IntOp $8 $8 * 2
    IntPtrOp $8 $3 + $8
    System::Call '*$8(&i2 .r6)'
    ${If} $6 <> 59
      ${Break}
    ${EndIf}
    IntOp $7 $7 - 1
  ${Loop}
  StrLen $8 "$R1"
  IntOp $8 $8 + $4
  ${If} $7 > 0
    IntOp $8 $8 + 1
  ${EndIf}
  StrCpy $5 0
  ${If} $8 > ${PATH_MAX_CHARS}
    StrCpy $0 long
  ${Else}
    System::Alloc ${PATH_BUFFER_BYTES}
    Pop $5
    ; lstrcpyn copies one character fewer than it is given, and a NUL.
    IntOp $8 $7 + 1
    System::Call 'kernel32::lstrcpynW(p r5, p r3, i r8)'
    ${If} $7 > 0
      System::Call 'kernel32::lstrcatW(p r5, w ";")'
    ${EndIf}
    System::Call 'kernel32::lstrcatW(p r5, w R1)'
    IntOp $8 $7 * 2
    IntPtrOp $8 $3 + $8
    System::Call 'kernel32::lstrcatW(p r5, p r8)'
  ${EndIf}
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
  Push $8
  Push $9
!macroend

; The result in $0 goes on the stack; the registers are as they were.
!macro SystemPathPop
  StrCpy $R1 $0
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
  Exch $R1
!macroend

!macro AddToSystemPathFunction
Function AddToSystemPath
  Exch $R1
  !insertmacro SystemPathPush
  !insertmacro SystemPathRead
  StrCpy $9 added
  ${If} $0 == missing
    StrCpy $0 ok
    StrCpy $9 created
  ${EndIf}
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
      !insertmacro SystemPathInsert
      ${If} $5 P<> 0
        !insertmacro SystemPathWrite
        System::Free $5
        ${If} $0 == ok
          StrCpy $0 $9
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
  Exch
  Exch $R2
  !insertmacro SystemPathPush
  !insertmacro SystemPathRead
  ${If} $0 == missing
    StrCpy $0 absent
  ${ElseIf} $0 == ok
    !insertmacro SystemPathFindLast
    ${If} $4 P= 0
      StrCpy $0 absent
    ${Else}
      ; In the search copy, from $8 up to $5 goes: the entry and the ";"
      ; before it. The PATH's first entry has none; it goes with the ";"
      ; after it instead, unless only ";" follow (those end the PATH).
      IntPtrOp $8 $4 + 2
      IntOp $9 $7 * 2
      IntPtrOp $5 $8 + $9
      ${If} $4 P= $6
        System::Call 'shlwapi::StrSpnW(p r5, w ";") i .r9'
        IntOp $9 $9 * 2
        IntPtrOp $9 $5 + $9
        System::Call '*$9(&i2 .r0)'
        ${If} $0 <> 0
          IntPtrOp $5 $5 + 2
        ${EndIf}
      ${Else}
        StrCpy $8 $4
      ${EndIf}
      System::Call 'kernel32::lstrlenW(p r5) i .r0'
      IntOp $0 $0 + 1
      IntOp $0 $0 * 2
      System::Call 'kernel32::RtlMoveMemory(p r8, p r5, p r0)'
      ; Then without the first and the last ";" of the search copy.
      System::Call 'kernel32::lstrlenW(p r6) i .r0'
      IntOp $0 $0 - 1
      IntOp $0 $0 * 2
      IntPtrOp $5 $6 + $0
      System::Call '*$5(&i2 0)'
      IntPtrOp $5 $6 + 2
      System::Call 'kernel32::lstrlenW(p r5) i .r0'
      ${If} $0 = 0
      ${AndIf} $R2 == created
        !insertmacro SystemPathDelete
      ${Else}
        !insertmacro SystemPathWrite
      ${EndIf}
      ${If} $0 == ok
        StrCpy $0 removed
      ${EndIf}
    ${EndIf}
    System::Free $6
  ${EndIf}
  !insertmacro SystemPathEnd
  ; The result goes on the stack; the registers are as they were.
  StrCpy $R1 $0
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
