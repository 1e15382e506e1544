"""The DOS executables' cases: each is run in dosbox and, with the same pictures, arguments,
card and memory, on the emulated PC headless; every screen where the program waits for a key,
the screen it ends on, its exit code and the pictures' folder afterwards must be equal.

keys: a key script as the headless viewer reads it. A plain key is typed once the screen equals
the emulated PC's snapshot of that wait; a key after @poll:N is typed while the program is busy
(dosbox: as soon as a picture's mode is on the screen), one after @wait:MS that many
milliseconds after the previous one. Every key is typed; no key is left for the host's
Ctrl-Break at the end of a script."""

from dataclasses import dataclass, field


@dataclass
class Case:
    name: str
    args: str = ""
    pictures: list = field(default_factory=list)
    keys: str = ""
    machine: str = "svga_et4000"   # dosbox's card
    card: str = "et4000"           # the emulated PC's card of the same family
    vram: int = 1024               # KB, on both
    ems: bool = True
    xms: bool = True
    memsize: int = 16              # dosbox's MB of memory: 15168 KB of it free for EMS and XMS
    ems_kb: int = 15168
    xms_kb: int = 15168
    message_row: int = 1           # where standard error's text appears on the final screen
    # (wait, picture, "size" or "time"): the host changes the picture in the folder just before
    # the key of that wait (counted from 1) is typed in dosbox; from then on nothing in the
    # folder may change.
    host_change: tuple = ()
    reference_keys: str = ""       # the emulated PC's keys, when they are not `keys`
    # Why standard error's text does not reach dosbox's screen, when it cannot: the final screen
    # must then be the emulated PC's without it.
    message_unseen: str = ""
    pictures_copied: dict = field(default_factory=dict)   # more pictures: name, the copied one
    # (exit code, standard error) for a case the emulated PC cannot run, whose BIOS has every
    # mode: the run ends so, on a cleared text screen, with no wait for a key.
    expect: tuple = ()
    # A fault of the DOS executables this case shows today, said in a line: its failure is
    # reported but does not fail the run, until the executables are mended and this is removed.
    known: str = ""


# dosbox gives free expanded and extended memory from one pool of memsize - 1 MB, less what
# DOS keeps: 1 MB leaves none. The emulated PC takes 0 as no driver at all, so it gets 16 KB,
# as far below what a picture needs.
NO_FREE_MEMORY = dict(memsize=1, ems_kb=16, xms_kb=16)


CASES = [
    # Start-up exits the card and memory give.
    Case("exit-vga-only", "draw640.gif", ["draw640.gif"], machine="vgaonly", card="vga"),
    # SuperVGA cards without the program's 640 x 480 x 256 mode: two families it knows, and
    # one it does not know at all, which it must take for a plain VGA (the emulated PC has no
    # such card; its plain VGA stands for it). No card of dosbox has that mode but lacks one
    # the v option names, so that exit is not among the cases.
    # dosbox's ET3000 reads port 3CDh back without bit 7 (AAh as 2Ah), so the Tseng probe fails
    # and the card is no SuperVGA the program knows, as the plain VGA is to the emulated PC.
    # The probe leaves 3CDh as it wrote it, AAh, and that ET3000 banks text memory by 3CDh as
    # well: what DOS writes from then on goes to memory the screen does not show.
    Case("exit-dosbox-et3000", "draw640.gif", ["draw640.gif"], machine="svga_et3000", card="vga",
         message_unseen="the probe's value in port 3CDh banks dosbox's text memory away"),
    Case("exit-no-modes-paradise", "draw640.gif", ["draw640.gif"], machine="svga_paradise",
         card="paradise"),
    Case("exit-unknown-svga", "draw640.gif", ["draw640.gif"], machine="svga_s3", card="vga"),
    Case("exit-no-ems", "/m e draw640.gif", ["draw640.gif"], ems=False),
    Case("exit-no-xms", "draw640.gif", ["draw640.gif"], xms=False),
    # The EMS allocation's failure is an EMS driver error: its message comes after the screen
    # is back, where the cursor was put, a row above where it was.
    Case("exit-ems-too-small", "/m e draw1k.gif", ["draw1k.gif"], message_row=0,
         **NO_FREE_MEMORY),
    Case("exit-xms-too-small", "draw1k.gif", ["draw1k.gif"], **NO_FREE_MEMORY),
    Case("exit-no-files", "", []),
    # More than 150 names want the 132-column text mode 1Ch, which dosbox's ET4000 BIOS does
    # not have: the program ends as for a mode without a BIOS number.
    Case("list-no-132-columns", "", ["small.gif"], message_row=0,
         pictures_copied={"N%03d.gif" % n: "small.gif" for n in range(150)},
         expect=(2, "can't initialize video mode\n")),
    # Pictures in each 256-colour SuperVGA size (1024 x 768 over several banks), back to the
    # file list with Esc and out with Esc.
    Case("sizes", "draw640.gif draw800.gif draw1k.gif photo1k.gif",
         ["draw640.gif", "draw800.gif", "draw1k.gif", "photo1k.gif"],
         keys="Space Space Space Esc Esc"),
    # The three VGA modes, a picture smaller than its mode centred on the background colour.
    Case("vga-320x200", "/v l photo320.gif draw640.gif", ["photo320.gif", "draw640.gif"],
         keys="Space Esc Esc"),
    Case("vga-640x350", "/v g colour16.gif", ["colour16.gif"], keys="Esc Esc"),
    Case("vga-640x480x16", "/v m colour16.gif interlac.gif", ["colour16.gif", "interlac.gif"],
         keys="Space Esc Esc"),
    Case("centred-background", "/b 4 centre.gif small.gif", ["centre.gif", "small.gif"],
         keys="Space Esc Esc"),
    Case("centred-darkest", "/b d centre.gif", ["centre.gif"], keys="Esc Esc"),
    # The file list: picks, a find, a preview, the information line, the picks shown in order.
    Case("picker", "", ["draw640.gif", "draw800.gif", "photo640.gif", "centre.gif",
                        "small.gif"],
         keys="Down Space Space F p p Space I Esc Ctrl-End Ctrl-Home Enter Space Space Esc Esc"),
    Case("preview", "", ["draw640.gif", "draw800.gif", "photo640.gif"],
         keys="Down Down p Space p Space Esc"),
    # A slide show with a delay that ends on its last picture.
    Case("slide-show", "/k /w30 /e draw640.gif small.gif", ["draw640.gif", "small.gif"]),
    # The mode steps and the 5:6 stretch.
    Case("mode-steps", "photo640.gif", ["photo640.gif"], keys="+ + - x S Esc Esc"),
    # The prompt: Ctrl-D with n keeps the file, with y deletes it, in a picture and in the list.
    Case("delete-no", "draw640.gif small.gif", ["draw640.gif", "small.gif"],
         keys="Ctrl-D n Esc Esc"),
    Case("delete-yes", "draw640.gif small.gif", ["draw640.gif", "small.gif"],
         keys="Ctrl-D y Esc Esc"),
    Case("delete-in-list", "", ["draw640.gif", "small.gif"], keys="Down Ctrl-D y Esc"),
    # y on a file the host changed while the question was shown (another size, another time)
    # deletes nothing: the screens are those of n on the emulated PC, whose PC cannot change
    # the file in the middle of a run, and every file stays as the change left it.
    Case("delete-changed-size", "draw640.gif small.gif", ["draw640.gif", "small.gif"],
         keys="Ctrl-D y Esc Esc", reference_keys="Ctrl-D n Esc Esc",
         host_change=(2, "draw640.gif", "size")),
    Case("delete-changed-time", "", ["draw640.gif", "small.gif"], keys="Down Ctrl-D y Esc",
         reference_keys="Down Ctrl-D n Esc", host_change=(3, "small.gif", "time")),
    # Ctrl-Break in the file list, in a picture and during a decode. dosbox's BIOS calls no
    # INT 1Bh for it (the self-test shows it reaches the PC only as scan codes): the executables
    # see it by their watch of the keyboard's scan codes.
    Case("break-in-list", "", ["draw640.gif", "small.gif"], keys="Down Break"),
    Case("break-in-picture", "draw800.gif", ["draw800.gif"], keys="Break"),
    Case("break-in-decode", "photo1k.gif", ["photo1k.gif"], keys="@poll:4 Break"),
    # The stores: the next picture decoded into EMS or XMS while one is shown, then shown.
    Case("ems-store", "/m e draw800.gif photo640.gif draw1k.gif",
         ["draw800.gif", "photo640.gif", "draw1k.gif"], keys="Space Space Backspace Esc Esc"),
    Case("xms-store", "/m x draw800.gif photo640.gif draw1k.gif",
         ["draw800.gif", "photo640.gif", "draw1k.gif"], keys="Space Space Backspace Esc Esc"),
]
