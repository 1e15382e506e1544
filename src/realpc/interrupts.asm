; Software interrupts and far calls with a register record, and the INT 23h stub.
; The program's code runs with 32-bit operands in 16-bit segments (clang -m16): functions are
; entered by a 32-bit near call and return with a 32-bit ret; arguments are 4 bytes each on the
; stack; EBX, ESI, EDI and EBP are kept. A record's fields: AX 0, BX 2, CX 4, DX 6, SI 8, DI 10,
; BP 12, DS 14, ES 16, flags 18.
bits 16
section .text

global RealInt10, RealInt21, RealInt2F, RealInt67, RealFarCall, InstallBreakStub
global RestoreBreakKey, TakeBreakFlag
; The C++ name of [[noreturn]] void DosTerminate(uint8_t) (pc/dos.h).
extern _Z12DosTerminateh
global DataSegment

; Loads the registers from the record at ESI; DS last.
%macro LOAD_REGS 0
  push word [esi+14]
  mov ax, [esi+16]
  mov es, ax
  mov ax, [esi]
  mov bx, [esi+2]
  mov cx, [esi+4]
  mov dx, [esi+6]
  mov di, [esi+10]
  mov bp, [esi+12]
  mov si, [esi+8]
  pop ds
%endmacro

; Stores the registers into the record whose address is on the stack below the pushed words.
%macro STORE_REGS 0
  pushf
  push ds
  push si
  push ax
  mov ax, ss
  mov ds, ax
  mov esi, [esp+8]
  pop word [esi]
  pop word [esi+8]
  pop word [esi+14]
  pop word [esi+18]
  mov [esi+2], bx
  mov [esi+4], cx
  mov [esi+6], dx
  mov [esi+10], di
  mov [esi+12], bp
  mov [esi+16], es
  add sp, 4
%endmacro

%macro ENTER_STUB 0
  push ebp
  mov ebp, esp
  push ebx
  push esi
  push edi
  push ds
  push es
%endmacro

%macro LEAVE_STUB 0
  pop es
  pop ds
  pop edi
  pop esi
  pop ebx
  pop ebp
  o32 ret
%endmacro

%macro INTERRUPT 1
RealInt%1:
  ENTER_STUB
  mov esi, [ebp+8]
  push esi
  LOAD_REGS
  int 0x%1
  cld
  STORE_REGS
  LEAVE_STUB
%endmacro

INTERRUPT 10
INTERRUPT 21
INTERRUPT 2F
INTERRUPT 67

RealFarCall:
  ENTER_STUB
  mov eax, [ebp+8]
  mov [cs:FarTarget], eax
  mov esi, [ebp+12]
  push esi
  LOAD_REGS
  call far [cs:FarTarget]
  cld
  STORE_REGS
  LEAVE_STUB

; Also points INT 1Bh (the BIOS's Ctrl-Break) at a stub that only notes the key, for the DOS
; calls to look at: not every DOS checks for the break at the calls the program makes. And it
; watches the keyboard's scan codes (INT 9) for Ctrl-Break itself, since not every BIOS calls
; INT 1Bh for it: some machines send the Pause sequence E1 1D 45 with Ctrl held.
InstallBreakStub:
  push ebp
  mov ebp, esp
  push ebx
  push es
  mov eax, [ebp+8]
  mov [cs:BreakHook], eax
  mov ax, [DataSegment]
  mov [cs:StubData], ax
  push ds
  mov ax, cs
  mov ds, ax
  mov dx, BreakStub
  mov ax, 0x2523
  int 0x21
  cmp byte [cs:BreakKeyHooked], 0   ; hooked already: the vectors kept then are the old ones
  jne .hooked
  mov ax, 0x351B
  int 0x21
  mov [cs:OldBreakKey], bx
  mov [cs:OldBreakKey+2], es
  mov ax, 0x3509
  int 0x21
  mov [cs:OldKeyboard], bx
  mov [cs:OldKeyboard+2], es
  mov dx, BreakKeyStub
  mov ax, 0x251B
  int 0x21
  mov dx, KeyboardStub
  mov ax, 0x2509
  int 0x21
  mov byte [cs:BreakKeyHooked], 1
.hooked:
  pop ds
  pop es
  pop ebx
  pop ebp
  o32 ret

; INT 1Bh and INT 9 back as they were; DOS restores INT 23h itself when the program ends.
RestoreBreakKey:
  cmp byte [cs:BreakKeyHooked], 0
  je .done
  push ds
  lds dx, [cs:OldBreakKey]
  mov ax, 0x251B
  int 0x21
  lds dx, [cs:OldKeyboard]
  mov ax, 0x2509
  int 0x21
  pop ds
  mov byte [cs:BreakKeyHooked], 0
.done:
  o32 ret

; 1 when Ctrl-Break was pressed since the last call, else 0.
TakeBreakFlag:
  xor eax, eax
  xchg al, [cs:BreakKeyFlag]
  o32 ret

BreakKeyStub:
  mov byte [cs:BreakKeyFlag], 1
  iret

; INT 9: notes Ctrl-Break from the scan codes, E0 46 (Break) or E1 1D 45 (Pause) with Ctrl held,
; and hands every code on to the keyboard handler before it.
KeyboardStub:
  push ax
  in al, 0x60
  cmp al, 0xE1
  je .pause
  cmp al, 0xE0
  je .extended
  cmp byte [cs:ScanStage], 1
  je .after_pause
  cmp byte [cs:ScanStage], 2
  je .after_pause_ctrl
  cmp byte [cs:ScanStage], 3
  je .after_extended
  jmp .reset
.after_pause:
  cmp al, 0x1D
  jne .reset
  mov byte [cs:ScanStage], 2
  jmp .chain
.after_pause_ctrl:
  cmp al, 0x45
  jne .reset
  jmp .if_ctrl
.after_extended:
  cmp al, 0x46
  jne .reset
.if_ctrl:
  push ds
  mov ax, 0x40
  mov ds, ax
  test byte [0x17], 4           ; the BIOS's keyboard flags: Ctrl held
  pop ds
  jz .reset
  mov byte [cs:BreakKeyFlag], 1
.reset:
  mov byte [cs:ScanStage], 0
  jmp .chain
.pause:
  mov byte [cs:ScanStage], 1
  jmp .chain
.extended:
  mov byte [cs:ScanStage], 3
.chain:
  pop ax
  jmp far [cs:OldKeyboard]

; INT 23h: DOS calls it on Ctrl-Break with the registers and the stack of the interrupted
; INT 21h call, which are the program's. The hook runs with the program's segments; when it
; returns 0 the program ends at once with code 0, otherwise the DOS call goes on.
BreakStub:
  pushad
  push ds
  push es
  mov ax, [cs:StubData]
  mov ds, ax
  mov es, ax
  cld
  mov eax, [cs:BreakHook]
  call eax
  test ax, ax
  jz .end
  pop es
  pop ds
  popad
  iret
.end:
  push dword 0
  call dword _Z12DosTerminateh

OldBreakKey: dd 0
OldKeyboard: dd 0
ScanStage: db 0                 ; 1 after E1, 2 after E1 1D, 3 after E0
BreakKeyHooked: db 0
BreakKeyFlag: db 0
FarTarget: dd 0
BreakHook: dd 0
StubData: dw 0

section .data
DataSegment: dw 0

section .note.GNU-stack noalloc noexec nowrite progbits
