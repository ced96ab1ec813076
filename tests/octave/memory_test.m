## A long run of failing and succeeding calls leaves Octave's memory where it
## was: every call, whatever its outcome, releases what the bridge took for
## it (row-order copies of matrix arguments and results, scratch blocks,
## results of failed calls).
##
## The calls are sized so that a leak shows: each leaks at least 8 KB if its
## memory is not released, so 10^4 calls would add tens of megabytes, far
## beyond the slack allowed for Octave's own bookkeeping.
1;

function kb = resident_kb ()
  text = fileread ("/proc/self/status");
  kb = str2double (regexp (text, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
endfunction

function failed = call (f, x)
  failed = false;
  try
    f (x);
  catch
    failed = true;
  end_try_catch
endfunction

randn ("state", 7);
x = randn (1000, 1);          # even non-power: a 32 KB scratch block
S = FFT (x);                  # 501 x 2: a row-order result of 8 KB
odd = randn (1, 1001);        # odd, chirp-z: 64 KB scratch
wide = randn (100, 50);       # refused after its 40 KB row-order copy
three = randn (400, 3);       # refused by IFFT after its copy

function failures = run_calls (count, x, S, odd, wide, three)
  failures = 0;
  for i = 1:count
    switch (mod (i, 10))
      case 0, failures += call (@FFT, x);
      case 1, failures += call (@(s) IFFT (s, 1000), S);
      case 2, failures += call (@FFT, odd);
      case 3, failures += call (@FFT, wide);         # status 6
      case 4, failures += call (@IFFT, three);       # status 6
      case 5, failures += call (@FFT, int16 (x));    # status 13
      case 6, failures += call (@FFT, []);           # status 2
      case 7, failures += call (@(v) FFT (v, v), x); # wrong number of arguments
      case 8, failures += call (@FFT, reshape (x, 10, 10, 10));  # three dimensions
      case 9, failures += call (@(s) IFFT (s, 999), S);  # kelifft:length
    endswitch
  endfor
endfunction

run_calls (2000, x, S, odd, wide, three);   # warm up Octave's own caches
before = resident_kb ();
failures = run_calls (10000, x, S, odd, wide, three);
after = resident_kb ();

assert (failures == 7000, "expected 7000 failing calls, got %d", failures);
slack_kb = 4096;
growth = after - before;
printf ("resident memory %d KB before, %d KB after 10^4 calls (%d failing)\n", before, after, failures);
if (growth > slack_kb)
  error ("resident memory grew by %d KB over 10^4 calls (slack %d KB)", growth, slack_kb);
endif
