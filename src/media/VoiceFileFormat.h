#pragma once

#include <cstdint>
#include <cstdio>

// The two voice file layouts of the chat: WAV (8000 Hz mono 16-bit PCM behind a 48-byte header
// whose format chunk is 20 bytes long) and AMR-NB storage ("#!AMR\n" and frames of a header byte
// plus speech bits). Readers and writers work on open files and never trust sizes read from them.

inline constexpr int kVoiceFrameSamples = 160;  // 20 ms at 8000 Hz
inline constexpr int kAmrFrameBufferSize = 32;  // the largest frame, mode 7, header included
inline constexpr int kWavHeaderSize = 48;
inline constexpr char kAmrMagic[] = "#!AMR\n";
inline constexpr int kAmrMagicSize = 6;

// Leaves the file at the first sample of its "data" chunk. False when the file ends before such
// a chunk (also for a header cut short).
bool SeekWavSampleData(std::FILE* file);

// One frame of 160 samples by the stated layout (1 or 2 channels, 8 or 16 bits); the number of
// items read, or 0 when less than a whole frame was left or the layout is not one of the four.
int ReadWavSpeechFrame(std::FILE* file, int channels, int bitsPerSample, std::int16_t speech[kVoiceFrameSamples]);

// The 48-byte header for `frames` frames of 160 samples, at the current position.
bool PutWavFileHeader(std::FILE* file, std::uint32_t frames);

// Stored size in bytes (header byte included) of an AMR-NB frame type; 0 for the types 9 to 15,
// which this reader does not take.
int AmrFrameSize(int frameType);

// The first frame: its header byte goes to frame[0], the rest after it. 1 when a whole frame of a
// known type was read, else 0.
int ReadFirstAmrFrame(std::FILE* file, std::uint8_t frame[kAmrFrameBufferSize], int* frameSize,
                      std::uint8_t* headerByte);
// The next frame of the first frame's type: bytes up to the next copy of its header byte are
// skipped. 1 when a whole frame was read, else 0 (end of file).
int ReadNextAmrFrame(std::FILE* file, std::uint8_t frame[kAmrFrameBufferSize], int frameSize, std::uint8_t headerByte);
