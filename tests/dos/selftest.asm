; The DOS harness's own check program: shows a known screen, reads keys and ends with a code the
; harness can predict, so the harness proves its keys, captures, exit codes and comparisons
; against a program whose every pixel and cell it knows. The first letter of the command tail
; picks what it does:
;   G  mode 13h, a known palette and pattern; waits for a key; exits with its code
;   T  text cells with every character and every attribute below 80h; waits for a key; exits
;      with its code
;   K  writes each key read as "AL AH" lines into KEYS.TXT in the current directory up to the key ".";
;      exits with the number of keys
;   B  watches for Ctrl-Break three ways: the keyboard's scan codes (INT 9), the BIOS's hook
;      (INT 1Bh) and DOS's (INT 23h), reading keys through DOS (which checks for Ctrl-C and
;      Ctrl-Break) until one of them saw it; exits with 40h + 1 for the scan codes, + 2 for the
;      BIOS's hook, + 4 for DOS's
;   L  writes the first line of D:\LINE.TXT (up to 160 characters) from the top left of the text
;      screen as it is, cursor at the start of the row after it (the screen a DOS prompt leaves
;      after a command was typed); exits with 0
;   W  waits for Space without showing anything; exits with 0
;   F  writes the video BIOS's fonts into FONTS.BIN in the current directory: 8 x 16, 8 x 14,
;      then 8 x 8 (its lower and upper halves), one byte a scan line; exits with 0
; A key's code is its ASCII byte, or its scan code when the ASCII byte is 0.
org 100h

start:
  mov al, [0x82]                ; first letter after the blank in the command tail
  and al, 0xDF                  ; upper case
  cmp al, 'G'
  je graphics
  cmp al, 'T'
  je text
  cmp al, 'K'
  je keys
  cmp al, 'B'
  je break_wait
  cmp al, 'L'
  je show_line
  cmp al, 'W'
  je wait_key
  cmp al, 'F'
  je fonts
  mov al, 0xFF
  jmp quit

; Palette entry i: red i & 63, green i >> 2, blue 63 - (i & 63). Pixel (x, y): (x + 2y) & 255.
graphics:
  mov ax, 0x0013
  int 0x10
  mov dx, 0x3C8
  xor al, al
  out dx, al
  inc dx
  xor cx, cx
.palette:
  mov al, cl
  and al, 63
  out dx, al
  mov al, cl
  shr al, 2
  out dx, al
  mov al, cl
  and al, 63
  neg al
  add al, 63
  out dx, al
  inc cx
  cmp cx, 256
  jb .palette
  mov ax, 0xA000
  mov es, ax
  xor di, di
  xor bx, bx                    ; y
.row:
  xor cx, cx                    ; x
.pixel:
  mov ax, bx
  shl ax, 1
  add ax, cx
  stosb
  inc cx
  cmp cx, 320
  jb .pixel
  inc bx
  cmp bx, 200
  jb .row
  call read_key
  jmp quit

; Cell i (0..255): character i, attribute 07h. Cell 320 + i (0..127): character 'A' + i % 26,
; attribute i. Every other cell blank with attribute 07h; the cursor hidden.
text:
  mov ax, 0x0003
  int 0x10
  mov ah, 0x01
  mov cx, 0x2000
  int 0x10
  mov ax, 0xB800
  mov es, ax
  xor di, di
  mov cx, 2000
  mov ax, 0x0720
  rep stosw
  xor di, di
  xor cx, cx
.chars:
  mov al, cl
  mov ah, 0x07
  stosw
  inc cx
  cmp cx, 256
  jb .chars
  mov di, 320 * 2
  xor cx, cx
.attributes:
  mov ax, cx
  mov bl, 26
  div bl
  mov al, ah
  add al, 'A'
  mov ah, cl
  stosw
  inc cx
  cmp cx, 128
  jb .attributes
  call read_key
  jmp quit

keys:
  mov ah, 0x3C
  xor cx, cx
  mov dx, keys_name
  int 0x21
  jc .failed
  mov [handle], ax
  xor si, si                    ; keys read
.next:
  xor ah, ah
  int 0x16
  mov bx, ax
  push bx
  mov al, bl
  mov di, line
  call put_hex
  mov al, bh
  mov di, line + 3
  call put_hex
  mov ah, 0x40
  mov bx, [handle]
  mov cx, 6
  mov dx, line
  int 0x21
  pop bx
  inc si
  cmp bl, '.'
  jne .next
  mov ah, 0x3E
  mov bx, [handle]
  int 0x21
  mov ax, si
  jmp quit
.failed:
  mov al, 0xFE
  jmp quit

break_wait:
  mov ax, 0x3509
  int 0x21
  mov [old_irq1], bx
  mov [old_irq1 + 2], es
  mov ax, 0x2509
  mov dx, on_irq1
  int 0x21
  mov ax, 0x251B
  mov dx, on_bios_break
  int 0x21
  mov ax, 0x2523
  mov dx, on_dos_break
  int 0x21
.wait:
  mov ah, 0x0B                  ; DOS input status, which checks for Ctrl-Break
  int 0x21
  test al, al
  jz .seen
  mov ah, 0x08                  ; a key through DOS, which checks for Ctrl-C
  int 0x21
.seen:
  mov al, [cs:break_seen]
  test al, al
  jz .wait
  push ax
  mov ax, 0x2509
  lds dx, [cs:old_irq1]
  int 0x21
  pop ax
  or al, 0x40
  jmp quit

; The keyboard's Pause sequence E1 1D 45 with Ctrl held is Ctrl-Break.
on_irq1:
  push ax
  in al, 0x60
  cmp al, 0xE1
  je .prefix
  cmp byte [cs:pause_stage], 1
  jne .final
  cmp al, 0x1D
  jne .other
  mov byte [cs:pause_stage], 2
  jmp .chain
.final:
  cmp byte [cs:pause_stage], 2
  jne .other
  cmp al, 0x45
  jne .other
  push ds
  mov ax, 0x40
  mov ds, ax
  test byte [0x17], 4
  pop ds
  jz .other
  or byte [cs:break_seen], 1
.other:
  mov byte [cs:pause_stage], 0
  jmp .chain
.prefix:
  mov byte [cs:pause_stage], 1
.chain:
  pop ax
  jmp far [cs:old_irq1]

on_bios_break:
  or byte [cs:break_seen], 2
  iret

on_dos_break:
  or byte [cs:break_seen], 4
  clc
  iret

show_line:
  mov ax, 0x3D00
  mov dx, line_name
  int 0x21
  jc .failed
  mov bx, ax
  mov ah, 0x3F
  mov cx, 160
  mov dx, buffer
  int 0x21
  mov cx, ax
  mov ah, 0x3E
  int 0x21
  mov ax, 0xB800
  mov es, ax
  xor di, di
  mov si, buffer
  xor dx, dx                    ; characters written
.char:
  jcxz .cursor
  lodsb
  cmp al, 13
  je .cursor
  cmp al, 10
  je .cursor
  stosb
  inc di
  inc dx
  dec cx
  jmp .char
.cursor:
  mov ax, dx
  mov bl, 80
  div bl
  inc al
  mov dh, al                    ; the row after the line's last
  xor dl, dl
  mov ah, 0x02
  xor bh, bh
  int 0x10
  xor al, al
  jmp quit
.failed:
  mov al, 0xFD
  jmp quit

fonts:
  mov ah, 0x3C
  xor cx, cx
  mov dx, fonts_name
  int 0x21
  jc .failed
  mov [handle], ax
  mov bx, 0x0600                ; 8 x 16
  mov cx, 4096
  call .write
  mov bx, 0x0200                ; 8 x 14
  mov cx, 3584
  call .write
  mov bx, 0x0300                ; 8 x 8, characters 0 to 127
  mov cx, 1024
  call .write
  mov bx, 0x0400                ; 8 x 8, characters 128 to 255
  mov cx, 1024
  call .write
  mov ah, 0x3E
  mov bx, [handle]
  int 0x21
  xor al, al
  jmp quit
.failed:
  mov al, 0xFC
  jmp quit
; Writes CX bytes of the font INT 10h AX=1130h gives for BH.
.write:
  push cx
  mov ax, 0x1130
  int 0x10
  pop cx
  push ds
  push es
  pop ds
  mov dx, bp
  mov ah, 0x40
  mov bx, [cs:handle]
  int 0x21
  pop ds
  ret

wait_key:
  xor ah, ah
  int 0x16
  cmp al, ' '                   ; only Space: a key the run left behind (a Ctrl-Break's) ends nothing
  jne wait_key
  xor al, al
  jmp quit

; AL: the code of the next key.
read_key:
  xor ah, ah
  int 0x16
  test al, al
  jnz .done
  mov al, ah
.done:
  ret

; Writes AL as two hexadecimal digits at DI.
put_hex:
  mov ah, al
  shr al, 4
  call .digit
  mov al, ah
  and al, 15
.digit:
  add al, '0'
  cmp al, '9'
  jbe .store
  add al, 7
.store:
  mov [di], al
  inc di
  ret

quit:
  mov ah, 0x4C
  int 0x21

keys_name db "KEYS.TXT", 0
fonts_name db "FONTS.BIN", 0
line_name db "D:\LINE.TXT", 0
handle dw 0
break_seen db 0
pause_stage db 0
old_irq1 dd 0
line db "00 00", 10
buffer:
