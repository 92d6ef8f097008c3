"""Shared helpers of the Python tests: positions, and an independent SipHash-1-3 to check hashes."""

import struct

import pytest

import velvetgambit as vg

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE_FEN = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
FOOLS_MATE_FEN = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"
STALEMATE_FEN = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"
# 10x8 start position (Capablanca-like layout with ordinary pieces only).
WIDE_FEN = "rnbqkbbnrr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBBNRR w - - 0 1"

MASK = (1 << 64) - 1


def _rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def siphash13(data: bytes) -> int:
    """SipHash-1-3 with both keys zero, as a signed 64-bit integer."""
    v0, v1, v2, v3 = 0x736F6D6570736575, 0x646F72616E646F6D, 0x6C7967656E657261, 0x7465646279746573

    def sip_round():
        nonlocal v0, v1, v2, v3
        v0 = (v0 + v1) & MASK; v1 = _rotl(v1, 13); v1 ^= v0; v0 = _rotl(v0, 32)
        v2 = (v2 + v3) & MASK; v3 = _rotl(v3, 16); v3 ^= v2
        v0 = (v0 + v3) & MASK; v3 = _rotl(v3, 21); v3 ^= v0
        v2 = (v2 + v1) & MASK; v1 = _rotl(v1, 17); v1 ^= v2; v2 = _rotl(v2, 32)

    tail_len = len(data) % 8
    for i in range(0, len(data) - tail_len, 8):
        m = struct.unpack_from("<Q", data, i)[0]
        v3 ^= m; sip_round(); v0 ^= m
    last = (len(data) & 0xFF) << 56
    for i, b in enumerate(data[len(data) - tail_len:]):
        last |= b << (8 * i)
    v3 ^= last; sip_round(); v0 ^= last
    v2 ^= 0xFF
    sip_round(); sip_round(); sip_round()
    h = v0 ^ v1 ^ v2 ^ v3
    return h - (1 << 64) if h >= 1 << 63 else h


def python_hash(data: bytes) -> int:
    h = siphash13(data)
    return -2 if h == -1 else h


def stop_exception_type():
    """The class of the exception that an engine stop raises (it is no module attribute)."""
    outcome = vg.Game(8, 8, START_FEN, True)
    try:
        outcome.reward_from_perspective  # noqa: B018 - attribute exists
        vg.Game(8, 8, FOOLS_MATE_FEN, True).reward_from_perspective(0)
    except BaseException as error:  # noqa: BLE001 - the point is to catch it
        return type(error)
    raise AssertionError("no stop was raised")


@pytest.fixture
def start():
    return vg.Game.standard()
