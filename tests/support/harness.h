// UNBUILT: the in-process harness is written by the host owner.
#pragma once
