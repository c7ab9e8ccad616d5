// The page of a stand-in remote batch-query service: it walks /query?step=N
// in a frame of its own, 52 times, one every `stepMs`, as the service does.
#pragma once

#include <QByteArray>

namespace tarnel::testing {

inline QByteArray standInBatchPage(int stepMs = 100)
{
    return R"(<!doctype html><title>batch</title>
<iframe id="query"></iframe>
<script>
  let step = 0;
  const walk = () => {
    if (++step > 52) return;
    document.getElementById('query').src = '/query?step=' + step;
    setTimeout(walk, )"
        + QByteArray::number(stepMs) + R"();
  };
  walk();
</script>)";
}

} // namespace tarnel::testing
